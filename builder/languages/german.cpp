/*
 * Supplies the setup's messages, button labels and window titles in German, as a constant table
 * that leaves the file through kGerman. Code elsewhere does not see the table by name: it gets a
 * ShippedLanguage from the list or from findShippedLanguage, then reads count entries starting at
 * strings. The entries carry their own numbers and also stand in number order, so here entry 48 is
 * string 48; a new string goes at the end to keep it so. The French file calls its table kStrings
 * too, and the two do not clash because each is private to its own file.
 */
#include "builder/languages/shipped_languages.h"

namespace builder {

namespace {

// Umlauts and ß take two bytes here and one in code page 1252: ß is C3 9F in UTF-8 and becomes DF.
// A character that page lacks has no such byte, so new texts should keep to its set. "&" marks the
// access key of a Windows label, the letter after it; strings 83 to 85 use D, s and a, and labels
// shown together need different letters. String 26 takes the disk number before the drive letter,
// so a rewording must keep "%d" ahead of "%c". String 1 quotes the buttons "Weiter" and
// "Abbrechen", which are strings 48 and 49.
const NumberedText kStrings[] = {
    {0, "<product> Setup"},
    {1, "Willkommen beim Setup von <product>.\n\nDieses Programm installiert <description> auf Ihrem Computer. "
        "Bitte schließen Sie alle anderen Programme, bevor Sie fortfahren.\n\n"
        "Klicken Sie auf Weiter, um fortzufahren, oder auf Abbrechen, um das Setup zu beenden."},
    {2, "<product> ist bereits installiert"},
    {3, "<product> ist in diesem Ordner bereits installiert:"},
    {4, "Diese Version von <product> ist in diesem Ordner bereits installiert:"},
    {5, "In diesem Ordner ist eine ältere Version von <product> installiert:"},
    {6, "In diesem Ordner ist eine neuere Version von <product> installiert:"},
    {7, "Möchten Sie fortfahren und <product> dorthin installieren?"},
    {8, "Die Installation wird vorbereitet..."},
    {9, "Dieses Update passt nicht zu der Version von <product>, die auf Ihrem Computer installiert ist."},
    {10, "Einige Teile von <product> konnten nicht entfernt werden:\n\n%s"},
    {11, "Wählen Sie den Ordner, in den <product> installiert werden soll:"},
    {12, "<product> benötigt %s, das auf diesem Computer nicht installiert ist. Bitte installieren Sie es zuerst."},
    {13, "Dieses Installationsprogramm ist beschädigt. Wahrscheinlich wurde es nicht vollständig "
         "heruntergeladen oder von einem Virus verändert.\n\nBitte löschen Sie es und laden Sie es erneut herunter."
         "\n\nFehlercode: %d"},
    {14, "Dies ist kein gültiger Ordnername. Bitte geben Sie einen vollständigen Pfad wie C:\\Programme\\MeinProgramm ein."},
    {15, "Deinstallation abgeschlossen"},
    {16, "Laufwerk %c: existiert nicht. Bitte wählen Sie einen anderen Ordner."},
    {17, "<product> kann nicht im Stammordner eines Laufwerks installiert werden. Bitte wählen Sie einen Ordner."},
    {18, "<product> kann nicht direkt in %s installiert werden. Bitte wählen Sie einen Ordner darin."},
    {19, "Die Installation benötigt %s auf Laufwerk %c:, aber nur %s sind frei.\n\n"
         "Möchten Sie trotzdem installieren?"},
    {20, "<product> Setup"},
    {21, "Fehler"},
    {22, "<product> wird in den vorhandenen Ordner %s installiert.\n\nIst das richtig?"},
    {23, "Der Ordner %s existiert noch nicht und wird angelegt.\n\nIst das richtig?"},
    {24, "Installationsordner"},
    {25, "Der Ordner konnte nicht angelegt werden:"},
    {26, "Bitte legen Sie Datenträger %d in Laufwerk %c: ein und klicken Sie auf OK."},
    {27, "Nächster Datenträger"},
    {28, "Möchten Sie die Installation von <product> wirklich abbrechen?"},
    {29, "Dateien werden entpackt..."},
    {30, "Dies ist nicht der richtige Datenträger."},
    {31, "Konnte nicht schreiben:"},
    {32, "Verknüpfungen werden angelegt..."},
    {33, "<product> deinstallieren"},
    {34, "<product> wurde von Ihrem Computer entfernt."},
    {35, "Gemeinsam genutzte Datei entfernen?"},
    {36, "Die Installation wird abgeschlossen..."},
    {37, "Windows muss neu gestartet werden, um die Installation von <product> abzuschließen.\n\n"
         "Möchten Sie jetzt neu starten?"},
    {38, "%s"},
    {39, "<product> wird installiert..."},
    {40, "Bei der Installation sind Probleme aufgetreten. Die Einzelheiten stehen in der Protokolldatei %s.\n\n"
         "Möchten Sie sie jetzt lesen?"},
    {41, "Probleme bei der Installation"},
    {42, "<product> wurde erfolgreich installiert."},
    {43, "Installation abgeschlossen"},
    {44, "Lizenzvereinbarung"},
    {45, "Ich &stimme zu"},
    {46, "Ich &lehne ab"},
    {47, "Bitte lesen Sie die folgende Lizenzvereinbarung. Sie müssen ihr zustimmen, um <product> zu installieren."},
    {48, "&Weiter >"},
    {49, "Abbrechen"},
    {50, "Information"},
    {51, "Bitte lesen Sie die folgenden Informationen zu <product>."},
    {52, "&Durchsuchen..."},
    {53, "Möchten Sie <product> und alle zugehörigen Komponenten von Ihrem Computer entfernen?"},
    {54, "Installation von <product>"},
    {55, "Deinstallation von <product>"},
    {56, "Die Schriftart %s wird von <product> nicht mehr benötigt. Andere Programme verwenden sie "
         "möglicherweise noch.\n\nMöchten Sie sie entfernen?"},
    {57, "Schriftart entfernen?"},
    {58, "Konnte nicht löschen:"},
    {59, "Die gemeinsam genutzte Datei %s wird von keinem Programm mehr verwendet.\n\nMöchten Sie sie löschen?"},
    {60, ""},
    {61, "<product> kann nicht unter %s installiert werden."},
    {62, "Die Installationsdaten werden geprüft..."},
    {63, ""},
    {64, ""},
    {65, "Willkommen"},
    {66, "<product> muss auf einem lokalen Laufwerk installiert werden. "
         "Bitte wählen Sie einen Ordner, der nicht im Netzwerk liegt."},
    {67, "Schriftarten werden entfernt..."},
    {68, "Dateien werden entfernt..."},
    {69, "Registrierungseinträge werden entfernt..."},
    {70, "Dateizuordnungen werden entfernt..."},
    {71, "<product> wird von Ihrem Computer entfernt..."},
    {72, "Die installierte Version von <product> ist veraltet. Eine Installation darüber kann zu unerwarteten "
         "Ergebnissen führen.\n\nMöchten Sie fortfahren?"},
    {73, "Im Ordner %s können keine Dateien angelegt werden. Bitte wählen Sie einen anderen Ordner."},
    {74, "Windows muss neu gestartet werden, um das Entfernen von <product> abzuschließen.\n\n"
         "Möchten Sie jetzt neu starten?"},
    {75, "Kennwort"},
    {76, "Bitte geben Sie das Kennwort für die Installation von <product> ein:"},
    {77, "Für die Installation von <product> benötigen Sie Administratorrechte. Bitte melden Sie sich als "
         "Administrator an und versuchen Sie es erneut."},
    {78, "Sie sind nicht als Administrator angemeldet. Die Installation von <product> könnte fehlschlagen.\n\n"
         "Möchten Sie fortfahren?"},
    {79, "&Ja"},
    {80, "&Nein"},
    {81, "Dies ist eine 64-Bit-Version von <product>. Sie kann nicht unter einem 32-Bit-Windows installiert werden."},
    {82, "Bitte wählen Sie die Sprache der Installation:"},
    {83, "Das &Dokument öffnen"},
    {84, "<product> jetzt &starten"},
    {85, "Installationsprotokoll &anzeigen"},
    {86, "Installationsprotokoll"},
    {87, "Die Installation von <product> wurde abgebrochen. Ihr Computer ist so, wie er vor der Installation war."},
    {88, "Die Installation von <product> wurde abgebrochen, aber einige ihrer Änderungen konnten nicht "
         "rückgängig gemacht werden. Sie sind in %s aufgeführt."},
};

}  // namespace

// The division gives the number of rows because kStrings is a real array here; on a pointer,
// sizeof would measure the pointer instead. No size is written in the table's declaration, so a
// row added or removed changes the count at the next build. The structure stores the table's
// address, not a copy, which is sound because the table lives as long as the program. "Deutsch" is
// what the language calls itself and also the key for findShippedLanguage: "German" or "deutsch"
// gives null. Changing it therefore affects callers that look the language up by name.
const ShippedLanguage kGerman = {"Deutsch", kStrings, sizeof kStrings / sizeof kStrings[0]};

}  // namespace builder
