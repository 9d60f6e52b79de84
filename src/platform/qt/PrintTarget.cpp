/*
 * Settles where a print goes before it starts. With a default printer the QPrinter is left as it
 * is; otherwise the user names a PDF file, which is then checked.
 */
#include "platform/qt/PrintTarget.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace kp {

std::function<bool()> HasDefaultPrinter = [] { return !QPrinterInfo::defaultPrinter().isNull(); };

bool ChoosePrintTarget(QPrinter& printer, const std::string& pdfName, const std::string& folder)
{
    if (HasDefaultPrinter())
        return true;
    FileDialogRequest request;
    request.title = "No printer: print to a PDF file";
    request.fileName = pdfName;
    request.filter = "pdf|*.pdf";
    request.defaultExt = "pdf";
    request.initialDir = folder;
    request.overwritePrompt = true;
    std::string path;
    if (!dialogs().SaveDialog(request, path) || path.empty())
        return false;
    // printer is changed only after a name was given, so a cancel leaves it untouched.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(PathToQ(path));
    return !RefusePrintFile(printer);
}

bool RefusePrintFile(QPrinter& printer)
{
    const std::string path = PathFromQ(printer.outputFileName());
    if (!IsNotRegularFile(path))
        return false;
    // path was copied beforehand, so the message can still name the file.
    printer.setOutputFileName(QString());
    ShowMessage(NotRegularFileMessage(path));
    return true;
}

} // namespace kp
