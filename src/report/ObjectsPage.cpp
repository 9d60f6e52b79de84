/*
 * Moves the objects page's choices between a TObjectsPage and a list of key=value lines. Reading
 * overwrites the four texts and CreateACK with what the list gives, while the kind and the
 * decimals go through TakeChoice, so the page handed in supplies their fallback. Writing lays down
 * the built-in lines first and then sets key after key, which fixes the order of the lines.
 */
#include "report/ObjectsPage.h"

#include "platform/NumText.h"

#include <initializer_list>

namespace {

// A value among the allowed ones, else the current choice.
void TakeChoice(const std::string& value, std::initializer_list<int> allowed, int offset, int& choice)
{
    // The text is compared and not parsed, so "03" matches nothing. With offset 1, as for
    // ObjectType, the text "3" equals 2 + 1 and sets the choice to 2.
    for (int v : allowed)
        if (value == kp::IntToStr(v + offset))
            choice = v;
}

} // namespace

void SetObjectsDefaultsList(kp::TStringList& list)
{
    list.Clear();
    for (const char* line : {"ObservatoryCode=XXX", "Note1= ", "Note2=C", "MagBand=R", "ObjectType=1", "DigitsRA=2",
                             "DigitsDEC=1", "DigitsMAG=1", "SaveAtEnd=1"})
        list.Add(line);
}

void ObjectsDefaultsFromStringList(const kp::TStringList& list, TObjectsPage& page)
{
    page.ObservatoryCode = list.Values("ObservatoryCode");
    page.Note1 = list.Values("Note1");
    page.Note2 = list.Values("Note2");
    page.MagBand = list.Values("MagBand");
    // The file counts the kinds from 1.
    TakeChoice(list.Values("ObjectType"), {0, 1, 2}, 1, page.ObjectKind);
    TakeChoice(list.Values("DigitsRA"), {2, 3}, 0, page.DigitsRA);
    TakeChoice(list.Values("DigitsDEC"), {1, 2}, 0, page.DigitsDEC);
    TakeChoice(list.Values("DigitsMAG"), {0, 1, 2, -1}, 0, page.DigitsMAG);
    if (list.Values("SaveAtEnd") == "1")
        page.SaveAtEnd = true;
    page.CreateACK = list.Values("CreateACK") == "1";
}

void ObjectsDefaultsToStringList(const TObjectsPage& page, kp::TStringList& list)
{
    SetObjectsDefaultsList(list);
    list.SetValue("ObservatoryCode", page.ObservatoryCode);
    list.SetValue("Note1", page.Note1);
    list.SetValue("Note2", page.Note2);
    list.SetValue("MagBand", page.MagBand);
    list.SetValue("ObjectType", kp::IntToStr(page.ObjectKind + 1));
    list.SetValue("DigitsRA", kp::IntToStr(page.DigitsRA));
    list.SetValue("DigitsDEC", kp::IntToStr(page.DigitsDEC));
    list.SetValue("DigitsMAG", kp::IntToStr(page.DigitsMAG));
    list.SetValue("SaveAtEnd", page.SaveAtEnd ? "1" : "0");
    list.SetValue("CreateACK", page.CreateACK ? "1" : "0");
}
