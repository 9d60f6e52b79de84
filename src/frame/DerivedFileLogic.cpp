/*
 * Sets up and runs the save dialog for derived files and vets the chosen name. The request object
 * carries state between uses, since RunSaveDialog2 writes the chosen name and folder back into it.
 */
#include "frame/DerivedFileLogic.h"

#include "files/FileInfo.h"
#include "platform/Paths.h"

kp::FileDialogRequest NewSaveDialog2()
{
    kp::FileDialogRequest d;
    d.defaultExt = "st7";
    d.fileName = "slim";
    d.filter = "st7|*.st7|Fits  *.fit|*.fit|text *.txt|*.txt";
    d.filterIndex = 1;
    return d;
}

void PrepareSaveDialog2(kp::FileDialogRequest& d, const std::string& imageFile)
{
    std::string ext = kp::ExtractFileExt(imageFile);
    // The default extension is held without its dot: ".fit" becomes "fit".
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    d.defaultExt = ext;
    // For other images the filter and name stay as last left.
    if (IsFitsExtension(imageFile)) {
        d.filterIndex = 2;
        d.fileName = "unnamed.fit";
    }
}

bool RunSaveDialog2(kp::FileDialogRequest& d, std::string& chosen)
{
    if (!kp::dialogs().SaveDialog(d, chosen) || chosen.empty())
        return false;
    d.fileName = kp::ExtractFileName(chosen);
    d.initialDir = kp::ExtractFileDir(chosen);
    return true;
}

bool RefuseOpenTarget(const std::string& target, const std::vector<std::string>& openFiles)
{
    for (const std::string& f : openFiles) {
        // Empty names are skipped, so they match no target.
        if (!f.empty() && kp::SameFile(f, target)) {
            kp::ShowMessage(" " + target + " is the file of an open image, choose another file name ");
            return true;
        }
    }
    return false;
}

bool ConfirmOverwrite(const std::string& target)
{
    return !kp::FileExists(target) || kp::AskOkCancel("File exists, overwrite ?", "Overwrite ?");
}
