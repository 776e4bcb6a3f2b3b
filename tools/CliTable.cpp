#include "CliTable.h"

#include "CliTexts.h"
#include "platform/Digits.h"

#include <algorithm>
#include <cstring>

namespace Quillet::Cli {

namespace {

constexpr const char* MetadataModule = "quillet-cli-metadata.so";
constexpr const char* FolderModule = "quillet-cli-folder.so";
constexpr const char* PixelsModule = "quillet-cli-pixels.so";

constexpr TCliOption JSONOption{"--json", nullptr, "als ein JSON-Dokument ausgeben"};
constexpr TCliOption SortOption{"--sort", "name|time",
                                "nach Name oder Aufnahmezeit ordnen, wie die Sortierknöpfe",
                                "name time"};
constexpr TCliOption DryRunOption{"--dry-run", nullptr,
                                  "alles prüfen und zeigen, was geschähe, aber nichts ändern"};

constexpr TCliOption JSONOnly[] = {JSONOption};
constexpr TCliOption CommentOptions[] = {{"--set", "TEXT", "jeder DATEI den Kommentar TEXT geben"}};
constexpr TCliOption ConvertOptions[] = {
    {"--formats", nullptr, "die Formate zeigen, die gelesen und geschrieben werden"}};
constexpr TCliOption ListOptions[] = {SortOption, JSONOption};
constexpr TCliOption PreviewOptions[] = {
    {"--size", "BxH", "die Fläche, in die das Bild passt (Vorgabe 567x351)"}};
constexpr TCliOption RenameOptions[] = {
    {"--pattern", "MUSTER", "das Muster der neuen Namen, etwa \"Bild 001\""},
    SortOption,
    {"--no-companions", nullptr, "Begleitdateien nicht mit umbenennen"},
    DryRunOption,
    {"--finish", nullptr, "eine unterbrochene Umbenennung zu Ende führen"},
    {"--undo", nullptr, "die unterbrochene oder letzte Umbenennung zurücknehmen"}};
constexpr TCliOption ThumbnailsOptions[] = {
    {"--size", "normal|large", "die Größe der Miniaturen: 128 (Vorgabe) oder 256 Pixel",
     "normal large x-large xx-large"}};
constexpr TCliOption ThumbnailOptions[] = {
    {"--size", "N", "die längste Seite der Miniatur in Pixeln (Vorgabe 128)"}};
constexpr TCliOption RotateOptions[] = {
    {"--turns", "N", "um N Vierteldrehungen im Uhrzeigersinn drehen (negativ: gegen ihn)"}};
constexpr TCliOption SetTimeOptions[] = {
    {"--shift", "BETRAG", "die Aufnahmezeiten um [+|-][T:]H:MM:SS verschieben"},
    {"--sync", "REFERENZ GLEICHZEITIG",
     "die Bilder der Kamera von GLEICHZEITIG auf die Uhr von REFERENZ bringen"},
    {"--zone", "+HH:MM", "die Zeitzone der Aufnahmezeiten setzen"},
    {"--from-name", nullptr, "die Aufnahmezeit aus dem Dateinamen nehmen"},
    DryRunOption};

// Every command's --verbose and --help, which the parser, the help and the completion add.
constexpr TCliOption VerboseOption{"--verbose", nullptr,
                                   "bei Fehlern auch die technische Angabe der Engine nennen"};
constexpr TCliOption HelpOption{"--help", nullptr, "diese Hilfe zeigen"};

constexpr TCliCommandSpec Specs[] = {
    {"check", FolderModule, "die Bilder eines Ordners mit zweifelhafter Aufnahmezeit zeigen",
     "[--json] ORDNER",
     "Zeigt die Bilder von ORDNER, deren Aufnahmezeit zweifelhaft ist, eine Zeile je Bild\n"
     "und Grund: den Namen, einen Tabulator, den Code des Grundes, einen Tabulator und\n"
     "den Grund in Worten. Die Codes:\n"
     "  noCaptureTime    weder die Metadaten noch der Dateiname nennen eine Zeit\n"
     "  nameOtherDay     das Datum im Namen ist ein anderer Tag als die EXIF-Zeit\n"
     "  xmpDisagrees     die XMP-Aufnahmezeit liegt mehr als eine Minute neben der\n"
     "                   EXIF-Zeit (in UTC, wo beide eine Zone haben)\n"
     "  implausibleTime  die Zeit liegt in der Zukunft oder vor 1990\n"
     "  outOfSeries      in der Serie einer Kamera (Make, Model, BodySerialNumber) eine\n"
     "                   höhere Dateinummer, aber eine frühere Zeit als die Bilder davor\n"
     "                   und danach\n"
     "--json gibt ein JSON-Array von Objekten mit name, reason (die Codes oben) und text.\n"
     "Der Rückgabewert ist 1, wenn ein Bild gezeigt wird, sonst 0.\n",
     JSONOnly, TOperandKind::okFolder},
    {"comment", MetadataModule, "den Kommentar von Bildern zeigen oder setzen",
     "DATEI [TEXT]\n--set TEXT DATEI...",
     "Ohne TEXT zeigt der Befehl den EXIF-Kommentar von DATEI, mit TEXT setzt er ihn; ein\n"
     "leerer TEXT entfernt ihn. Zeilenumbrüche in TEXT werden als CR LF gespeichert. --set\n"
     "gibt jeder DATEI den Kommentar TEXT; eine Datei, bei der es misslingt, wird auf\n"
     "stderr genannt, die anderen werden trotzdem gesetzt (Rückgabewert 1). Gezeigt wird\n"
     "der Kommentar auf einer Zeile, Zeilenumbrüche als \\n (siehe quillet-cli(1), AUSGABE).\n",
     CommentOptions, TOperandKind::okFiles},
    {"convert", PixelsModule, "ein Bild in ein anderes Format umwandeln (PCX, PNG, BMP, ...)",
     "EIN AUS\n--formats",
     "Liest das Bild EIN und schreibt es als AUS, im Format, das die Endung von AUS nennt\n"
     "(aus.png, aus.pcx, ...). Die Pixel werden umgewandelt, wie sie gespeichert sind; eine\n"
     "EXIF-Ausrichtung wird nicht angewandt (ein HEIF oder AVIF behält die Drehung seines\n"
     "Containers, ein RAW gibt sein größtes eingebettetes JPEG). AUS wird erst ersetzt,\n"
     "wenn es ganz geschrieben ist.\n",
     ConvertOptions, TOperandKind::okFiles},
    {"get", MetadataModule, "die EXIF-Eigenschaften von Bildern zeigen", "[--json] DATEI...",
     "Zeigt für jede Datei ihre EXIF-Daten als Eigenschaften, eine je Zeile (\"  Name: Wert\"):\n"
     "  DateTime, DateTimeOriginal, DateTimeDigitized, GPSDateTimeUTC\n"
     "      JJJJ-MM-TTTHH:MM:SS, mit .mmm bei Millisekunden; null, wo sie fehlen\n"
     "  OffsetTime, OffsetTimeOriginal, OffsetTimeDigitized\n"
     "      die Zonen der drei Zeiten als \"+HH:MM\"; null, wo sie fehlen\n"
     "  Orientation, ThumbnailOrientation, UserRating   Zahlen, 0 wo sie fehlen\n"
     "  CameraMake, CameraModel, Software, Copyright, ImageDescription,\n"
     "  Author, Comments, Title, Subject, Keywords     Texte, leer wo sie fehlen\n"
     "  ExposureTime, FNumber, FocalLength, SubjectDistance, DigitalZoomRatio\n"
     "      Brüche: {text: \"n/d\", value: Zahl}; null, wo sie fehlen\n"
     "  PixelXDimension, PixelYDimension              Zahlen; null, wo sie fehlen\n"
     "  Resolution      {X, Y, Units}; X und Y sind Brüche, Units ist 1, wo es fehlt\n"
     "  GPSLatitude, GPSLongitude\n"
     "      {AsString, Degrees, Minutes, Seconds, Direction}; AsString wie \"48,8,30N\"\n"
     "  GPSAltitudeRef  alTagMissing, alAboveSeaLevel oder alBelowSeaLevel\n"
     "  Flash           {Word, Fired, Mode, Present, RedEyeReduction, StrobeLight, Energy}\n"
     "  ISOSpeedRatings die Werte durch Kommas getrennt\n"
     "  ExifVersion     etwa \"2.30\"\n"
     "Gelesen werden alle Bildarten mit EXIF-Block (JPEG, HEIF, AVIF, WebP, PNG, TIFF, RAW).\n"
     "Zahlen haben einen Punkt als Dezimaltrennzeichen; Texte sind UTF-8, mit \\\\, \\n, \\r,\n"
     "\\t und \\xHH für Backslash, Zeilenumbruch und Steuerzeichen.\n\n"
     "--json gibt ein JSON-Array mit einem Objekt je Datei: \"file\", \"error\" (nur wenn\n"
     "das Lesen misslang) und die Eigenschaften oben unter ihren Namen.\n"
     "Der Rückgabewert ist 1, wenn eine Datei misslang, sonst 0.\n",
     JSONOnly, TOperandKind::okFiles},
    {"list", FolderModule, "die Bilder eines Ordners mit Aufnahmezeit und Drehung zeigen",
     "[--sort name|time] [--json] ORDNER",
     "Zeigt die Bilder von ORDNER, wie Quillets Fenster sie listet (.jpg .jpeg .png .bmp\n"
     ".gif .pcx .heic .heif .hif .avif .webp .tif .tiff und die RAW-Endungen .dng .cr2 .cr3\n"
     ".nef .nrw .arw .orf .rw2 .pef .srw .raf; versteckte Dateien nicht), eine Zeile je\n"
     "Bild: den Namen, die Aufnahmezeit als JJJJ-MM-TT HH:MM:SS und den Drehcode\n"
     "(Vierteldrehungen im Uhrzeigersinn, die es aufrecht zeigen; ein gespiegeltes Bild\n"
     "zuvor von links nach rechts gespiegelt), durch Tabulatoren\n"
     "getrennt; ein Bild mit Begleitdateien (seine RAW-Datei, sein Video, Sidecars; siehe\n"
     "'quillet-cli rename --help') hat eine vierte Spalte mit deren Namen, durch \", \"\n"
     "getrennt. Die Aufnahmezeit ist die der Metadaten (EXIF DateTimeOriginal, sonst die des\n"
     "XMP-Pakets, sonst IFD0 DateTime), sonst das Datum im Namen, sonst die Dateizeit. Ohne\n"
     "--sort ist die Reihenfolge die des Ordners; --sort time ordnet gleiche Zeiten nach\n"
     "Namen. --json gibt ein JSON-Array von Objekten mit name, captureTime, turnCode,\n"
     "orientation (der EXIF-Wert 1 bis 8, der gespiegelte Bilder unterscheidet; 0 für\n"
     "keinen) und companions (ein Array von Namen).\n",
     ListOptions, TOperandKind::okFolder},
    {"preview", PixelsModule, "die Vorschau eines Bildes als PNG schreiben",
     "[--size BxH] DATEI AUS.png",
     "Schreibt das Bild, das Quillets Vorschau für DATEI zeigt, in AUS.png: aufrecht gedreht\n"
     "nach seiner Ausrichtung und so verkleinert, dass es in BxH passt, mit dem\n"
     "Seitenverhältnis (Vorgabe 567x351, die Größe der Vorschau im Fenster). Ein Bild, das\n"
     "sich nicht lesen lässt, gibt den Platzhalter \"Fehlerhaftes Bild!\" des Fensters,\n"
     "eine Zeile auf stderr und den Rückgabewert 1.\n",
     PreviewOptions, TOperandKind::okFiles},
    {"rename", FolderModule, "den Bildern eines Ordners nummerierte Namen geben",
     "--pattern MUSTER [--sort name|time] [--no-companions] [--dry-run] ORDNER\n"
     "--finish ORDNER\n--undo ORDNER",
     "Gibt jedem Bild von ORDNER (wie 'quillet-cli list' sie zeigt) einen nummerierten Namen\n"
     "nach MUSTER, etwa \"Bild 001\": die letzte Ziffernfolge ist die erste Nummer und ihre\n"
     "Breite; jedes Bild behält seine Endung. Die Reihenfolge ist die des Ordners oder die\n"
     "von --sort. Die Begleitdateien eines Bildes (seine RAW-Datei, sein Video, .thm, .wav,\n"
     ".aae und .xmp mit demselben Stamm, und Sidecars NAME.xmp, .pp3, .dop) nehmen seinen\n"
     "neuen Stamm an und behalten den Rest ihres Namens: aus IMG_1.JPG.xmp wird\n"
     "\"Bild 001.JPG.xmp\". Ein Bild wird mit allen umbenannt oder behält alle alten Namen;\n"
     "--no-companions lässt sie, wie sie sind. Jede Datei bekommt erst einen vorläufigen\n"
     "Namen mit \"$%\", dann ihren neuen, so dass nummerierte Namen tauschen können; keine\n"
     "Datei wird je ersetzt. Jede Umbenennung wird als ALT<Tab>NEU gezeigt; --dry-run prüft\n"
     "die neuen Namen wie der echte Lauf, zeigt sie und ändert nichts. Bilder, die nicht\n"
     "umbenannt werden konnten, werden auf stderr genannt (Rückgabewert 1).\n\n"
     "Felder in geschweiften Klammern nehmen die Aufnahmezeit des Bildes: {Datum} (JJJJ-MM-TT),\n"
     "{Datum:FORM} mit JJJJ, JJ, MM, TT, {Zeit} (hh-mm-ss), {Zeit:FORM} mit hh, mm, ss; dazu\n"
     "{Kamera}, {Name} (der bisherige Name ohne Endung) und {Nr:01}, eine Nummer, die an\n"
     "jedem Aufnahmetag neu beginnt. Mit Feldern ist eine Zahl außerhalb der Klammern nicht\n"
     "nötig; steht eine da, zählt sie über die ganze Liste. Ein gleicher Name bekommt \" (2)\",\n"
     "\" (3)\"; ein Feld, das dem Bild fehlt, bleibt leer; Zeichen, die das Dateisystem nicht\n"
     "erlaubt, werden zu \"_\". Ein unbekanntes Feld oder ein Muster, das einem Bild keinen\n"
     "Namen gibt, wird abgelehnt, bevor sich etwas bewegt (Rückgabewert 2). --dry-run nennt\n"
     "hinter einem neuen Namen, was ihn verändert hat oder dass er schon vergeben ist.\n\n"
     "Eine unterbrochene Umbenennung (abgebrochen, Strom weg) hinterlässt Dateien mit\n"
     "\"$%\"-Namen und ein Journal in $XDG_STATE_HOME/quillet (Vorgabe ~/.local/state/quillet).\n"
     "--finish gibt ihnen ihre neuen Namen, --undo ihre alten, Bild für Bild mit seinen\n"
     "Begleitdateien; eine neue Umbenennung des Ordners wartet, bis eins davon lief.\n\n"
     "Ohne unterbrochene Umbenennung gibt --undo den Dateien der letzten abgeschlossenen\n"
     "Umbenennung des Ordners (durch diesen Befehl oder das Fenster) ihre Namen von davor\n"
     "und zeigt NEU<Tab>ALT. Eine Datei, die seither ersetzt, verschoben oder gelöscht\n"
     "wurde, bleibt, wie sie ist, und wird auf stderr genannt (Rückgabewert 1).\n",
     RenameOptions, TOperandKind::okFolder},
    {"report",
     FolderModule,
     "den Eigenschaftenbericht eines Bildes zeigen",
     "DATEI",
     "Zeigt den Eigenschaftenbericht von DATEI, wie das Fenster ihn zeigt, mit den Zahlen-\n"
     "und Datumsformen des Gebietsschemas, Zeilen mit LF. HEIF, AVIF, WebP, TIFF und RAW\n"
     "berichten aus ihrem EXIF-Block wie ein JPEG; für ein PNG, BMP, GIF oder PCX ist die\n"
     "Aufnahmezeit die, die die Liste des Fensters ihm gibt. Ein Ordner ist keine DATEI.\n",
     {},
     TOperandKind::okFiles},
    {"rotate", MetadataModule, "JPEG-Bilder verlustfrei um Vierteldrehungen drehen",
     "DATEI [N]\n--turns N DATEI...",
     "Dreht DATEI um N Vierteldrehungen im Uhrzeigersinn (Vorgabe 1; negativ gegen ihn),\n"
     "wie \"90° drehen\": nur die EXIF-Ausrichtung ändert sich, nie die Bilddaten. Zeigt den\n"
     "neuen Ausrichtungswert (1 bis 8; ein gespiegeltes Bild bleibt gespiegelt); bei mehreren "
     "Dateien eine Zeile je Datei, DATEI, einen\n"
     "Tabulator und den Wert. Eine Datei, bei der es misslingt, wird auf stderr genannt,\n"
     "die anderen werden trotzdem gedreht (Rückgabewert 1).\n",
     RotateOptions, TOperandKind::okFiles},
    {"segments",
     MetadataModule,
     "die Markersegmente von JPEG-Dateien zeigen",
     "DATEI...",
     "Zeigt für jede Datei ihre Markersegmente in Dateireihenfolge bis SOS: den Abstand des\n"
     "0xFF des Segments vom Dateianfang, den Namen des Markers und die Gesamtgröße des\n"
     "Segments in Bytes; APP1-Segmente sind als Exif oder XMP markiert. Eine Datei, die\n"
     "kein JPEG ist oder nicht gelesen werden kann, gibt nichts auf stdout und eine Zeile\n"
     "auf stderr.\n",
     {},
     TOperandKind::okFiles},
    {"settime", MetadataModule, "Bildern eine neue Aufnahmezeit geben",
     "DATEI... ZEIT\n--shift [+|-][T:]H:MM:SS DATEI...\n"
     "[--dry-run] --sync REFERENZ GLEICHZEITIG DATEI...\n[--dry-run] --zone +HH:MM DATEI...\n"
     "[--dry-run] --from-name DATEI...",
     "Setzt die Aufnahmezeit jeder DATEI auf ZEIT, gegeben als \"JJJJ-MM-TT HH:MM:SS\" oder\n"
     "deutsch \"31.12.2024 18:30:00\", gleich welches Gebietsschema gilt. Ein JPEG bekommt\n"
     "die Zeit in EXIF DateTime und DateTimeOriginal; jede Datei bekommt sie als ihre\n"
     "Änderungszeit, soweit ihr Dateisystem sie halten kann (eine FAT-Karte hält 1980 bis\n"
     "2107): kann es das nicht, bleibt die Datei, wie sie war. Eine Zone hinter der Zeit "
     "(\"2024-07-14 10:21:37+02:00\") kommt auch in\n"
     "OffsetTime und OffsetTimeOriginal und die XMP-Daten; ohne sie bleiben die Zonen, wie\n"
     "sie sind. Eine Datei, bei der es misslingt, wird auf stderr genannt, die anderen\n"
     "werden trotzdem gesetzt (Rückgabewert 1).\n\n"
     "--shift verschiebt EXIF DateTimeOriginal, DateTime und DateTimeDigitized jeder DATEI\n"
     "um den Betrag (\"-1:00:00\" eine Stunde zurück, \"+2:03:00:00\" zwei Tage und drei\n"
     "Stunden vor), behält die Sekundenbruchteile und Zonen und setzt die Änderungszeit auf\n"
     "die neue Aufnahmezeit. Eine Datei ohne EXIF-Aufnahmezeit wird auf stderr genannt und\n"
     "nicht angerührt.\n\n"
     "--sync: GLEICHZEITIG wurde im selben Augenblick wie REFERENZ von einer anderen Kamera\n"
     "aufgenommen. Jede DATEI der Kamera von GLEICHZEITIG (gleiches Make und Model, und\n"
     "dieselbe BodySerialNumber, wo beide eine haben) wird wie bei --shift um die\n"
     "Aufnahmezeit von REFERENZ minus der von GLEICHZEITIG verschoben; Dateien anderer\n"
     "Kameras werden auf stdout als übersprungen genannt und nicht angerührt.\n\n"
     "--zone setzt OffsetTime, OffsetTimeOriginal und OffsetTimeDigitized zu jeder\n"
     "EXIF-Zeit, die ein JPEG hat, und die Zonen seiner XMP-Daten; die Zeiten bleiben.\n\n"
     "--from-name gibt jeder DATEI ohne EXIF-Aufnahmezeit Datum und Zeit aus ihrem Namen\n"
     "(\"IMG_20240714_102137.jpg\", \"IMG-20240716-WA0003.jpg\", \"Screenshot 2024-07-18 at\n"
     "11.12.13.png\"), wie ZEIT es täte. Eine Datei mit EXIF-Aufnahmezeit wird genannt und\n"
     "nicht angerührt; eine Datei ohne Datum im Namen wird genannt, Rückgabewert 1.\n\n"
     "--dry-run zeigt, was --sync, --zone oder --from-name ändern würden, und ändert nichts.\n",
     SetTimeOptions, TOperandKind::okFiles},
    {"tags", MetadataModule, "alle EXIF-Tags von Bildern zeigen", "[--json] DATEI...",
     "Zeigt für jede Datei jedes Tag jedes Abschnitts, der Tags oder Ladefehler hat: den\n"
     "Abschnitt, die Tag-ID hexadezimal, den Datentyp, die Anzahl der Elemente und den Wert\n"
     "als Text (lange Werte werden nach 120 Zeichen abgeschnitten, Steuerzeichen wie bei\n"
     "'get' geschützt); dann die Ladefehler des Abschnitts, die gewählte\n"
     "Herstellerdaten-Klasse, die Größe des Vorschaubilds und ob ein XMP-Paket da ist. Von\n"
     "einer Datei, die nicht bis zum Ende gelesen werden kann, wird gezeigt, was gelesen\n"
     "wurde, und der Fehler auf stderr; von einer, die gar nicht gelesen werden kann, nichts.\n\n"
     "--json gibt ein JSON-Array mit einem Objekt je Datei:\n"
     "  file        der Dateiname, wie er gegeben wurde\n"
     "  error       nur wenn das Lesen misslang: der Fehler\n"
     "  sections    Array von {name, loadErrors: [Namen], tags: [{id, type, count, value}]};\n"
     "              name ist skMain, skExif, skInterop, skGPS, skThumbnail oder skMakerNote,\n"
     "              id ist \"0xNNNN\", type ein TIFF-Typname wie \"SHORT\", value der ganze Text\n"
     "  makerNote   die Herstellerdaten-Klasse, etwa \"TCanonMakerNote\"\n"
     "  thumbnail   {size, width, height} in Bytes und Pixeln, oder null\n"
     "  xmp         true, wenn die Datei ein XMP-Paket hat\n"
     "Der Rückgabewert ist 1, wenn eine Datei misslang, sonst 0.\n",
     JSONOnly, TOperandKind::okFiles},
    {"thumbnail", PixelsModule, "die Miniatur eines Bildes als PNG schreiben",
     "[--size N] DATEI AUS.png",
     "Schreibt die Miniatur von DATEI in AUS.png, wie 'quillet-cli thumbnails' sie macht:\n"
     "aufrecht gedreht nach seiner Ausrichtung und so verkleinert, dass die längere Seite\n"
     "höchstens N Pixel misst (Vorgabe 128), mit dem Seitenverhältnis; ein kleineres Bild\n"
     "wird nicht vergrößert. Ein Bild, das sich nicht lesen lässt, gibt eine Zeile auf\n"
     "stderr und den Rückgabewert 1.\n",
     ThumbnailOptions, TOperandKind::okFiles},
    {"thumbnails", PixelsModule, "die Miniaturen der Bilder von Ordnern im Desktop-Cache anlegen",
     "[--size normal|large] ORDNER...",
     "Legt für jedes Bild, das 'quillet-cli list' in einem ORDNER zeigt, die Miniatur im\n"
     "gemeinsamen Miniaturen-Cache des Desktops an ($XDG_CACHE_HOME/thumbnails, Vorgabe\n"
     "~/.cache/thumbnails), wie Dateimanager und Bildbetrachter sie lesen: normal 128,\n"
     "large 256 Pixel (x-large 512, xx-large 1024). Eine Miniatur, die schon da ist und zur\n"
     "Änderungszeit des Bildes passt, bleibt, auch die eines anderen Programms; ein Bild,\n"
     "das sich nicht lesen lässt, wird vermerkt und erst nach einer Änderung wieder\n"
     "versucht. Zum Schluss eine Zeile: erstellt, schon aktuell, misslungen; die\n"
     "misslungenen Bilder auf stderr (Rückgabewert 1).\n",
     ThumbnailsOptions, TOperandKind::okFolder},
};

bool IsNegativeNumber(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-' &&
           std::all_of(arg.begin() + 1, arg.end(), Quillet::IsAsciiDigit<char>);
}

bool IsOptionLike(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-' && !IsNegativeNumber(arg);
}

const TCliOption* FindOption(const TCliCommandSpec& spec, const std::string& name) {
    if (name == HelpOption.Name) return &HelpOption;
    if (name == VerboseOption.Name) return &VerboseOption;
    for (const TCliOption& option : spec.Options)
        if (name == option.Name) return &option;
    return nullptr;
}

// The options a command's help and completion list: its own, then --verbose and --help.
std::vector<const TCliOption*> ListedOptions(const TCliCommandSpec& spec) {
    std::vector<const TCliOption*> options;
    for (const TCliOption& option : spec.Options)
        options.push_back(&option);
    options.push_back(&VerboseOption);
    options.push_back(&HelpOption);
    return options;
}

std::vector<std::string> Lines(const char* text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += *c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Text for troff: a minus sign as \-, a backslash as \e, and a line that would start a
// request protected by \&.
std::string Troff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '-')
            out += "\\-";
        else if (c == '\\')
            out += "\\e";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

} // namespace

std::span<const TCliCommandSpec> CommandSpecs() {
    return Specs;
}

const TCliCommandSpec* FindCommandSpec(const std::string& name) {
    for (const TCliCommandSpec& spec : Specs)
        if (name == spec.Name) return &spec;
    return nullptr;
}

int ValueCount(const TCliOption& option) {
    if (!option.Value) return 0;
    return 1 + int(std::count(option.Value, option.Value + std::strlen(option.Value), ' '));
}

std::string ParseArgs(const TCliCommandSpec& spec, const std::vector<std::string>& args,
                      TParsedArgs& parsed) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            parsed.Operands.insert(parsed.Operands.end(), args.begin() + i + 1, args.end());
            break;
        }
        if (!IsOptionLike(arg)) {
            parsed.Operands.push_back(arg);
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            parsed.Help = true;
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const TCliOption* option = FindOption(spec, name);
        if (!option) return Format(Texts::SUnknownOption, {name});
        const int count = ValueCount(*option);
        std::vector<std::string>& values = parsed.Options[option->Name];
        values.clear();
        if (equals != std::string::npos) {
            if (count != 1) return Format(Texts::SOptionTakesNoValue, {name});
            values.push_back(arg.substr(equals + 1));
            continue;
        }
        // A value is taken as it stands, even one that looks like an option ("--shift -1:00:00").
        if (args.size() - i - 1 < size_t(count))
            return Format(Texts::SOptionNeedsValue, {name, option->Value});
        values.assign(args.begin() + i + 1, args.begin() + i + 1 + count);
        i += count;
    }
    return {};
}

void PrintProgramHelp(std::FILE* out) {
    std::fputs(Texts::SProgramUsage, out);
    for (const TCliCommandSpec& spec : Specs)
        std::fprintf(out, "  %-10s %s\n", spec.Name, spec.Summary);
    std::fputs(Texts::SProgramHelpEnd, out);
}

void PrintCommandHelp(const TCliCommandSpec& spec, std::FILE* out) {
    const char* lead = Texts::SUsageLead;
    for (const std::string& line : Lines(spec.Usage)) {
        std::fprintf(out, "%s quillet-cli %s %s\n", lead, spec.Name, line.c_str());
        lead = Texts::SUsageLeadAgain;
    }
    std::fprintf(out, "\n%s\n%s\n", spec.Description, Texts::SOptionsHeading);
    for (const TCliOption* option : ListedOptions(spec)) {
        std::string name = option == &HelpOption ? std::string("-h, --help") : option->Name;
        if (option->Value) name += std::string(" ") + option->Value;
        std::fprintf(out, "  %-28s %s\n", name.c_str(), option->Help);
    }
    std::fprintf(out, "%s", Texts::SCommandHelpEnd);
}

void PrintUsageError(const TCliCommandSpec& spec, const std::string& message) {
    std::fprintf(stderr, "quillet-cli %s: %s\n%s\n", spec.Name, message.c_str(),
                 Format(Texts::STryHelp, {std::string("quillet-cli ") + spec.Name}).c_str());
}

std::string ManualPageCommands() {
    std::string page;
    for (const TCliCommandSpec& spec : Specs) {
        for (const std::string& line : Lines(spec.Usage))
            page += ".SS \"" + Troff(std::string(spec.Name) + " " + line) + "\"\n";
        page += Troff(spec.Summary) + ".\n.PP\n.nf\n";
        for (const std::string& line : Lines(spec.Description))
            page += (line.empty() ? std::string(".sp") : Troff(line)) + "\n";
        page += ".fi\n";
        for (const TCliOption* option : ListedOptions(spec)) {
            page += ".TP\n.B " + Troff(option->Name);
            if (option->Value) page += " \\fI" + Troff(option->Value) + "\\fP";
            page += "\n" + Troff(option->Help) + "\n";
        }
    }
    return page;
}

std::string BashCompletion() {
    std::string commands, commandOptions, folderCommands;
    std::map<std::string, const char*> valueOptions; // name -> its choices, or null
    for (const TCliCommandSpec& spec : Specs) {
        commands += std::string(commands.empty() ? "" : " ") + spec.Name;
        std::string names;
        for (const TCliOption* option : ListedOptions(spec)) {
            names += std::string(names.empty() ? "" : " ") + option->Name;
            if (option->Value) valueOptions[option->Name] = option->Choices;
        }
        commandOptions += std::string("        ") + spec.Name + ") options='" + names + "' ;;\n";
        if (spec.Operands == TOperandKind::okFolder)
            folderCommands += std::string(folderCommands.empty() ? "" : " | ") + spec.Name;
    }
    std::string valueCases, typedValues;
    for (const auto& [name, choices] : valueOptions) {
        if (choices)
            valueCases += "        " + name + ")\n            COMPREPLY=($(compgen -W '" + choices +
                          "' -- \"$cur\"))\n            return\n            ;;\n";
        else
            typedValues += (typedValues.empty() ? "" : " | ") + name;
    }
    return "# bash completion for quillet-cli                              -*- shell-script -*-\n"
           "# Made from quillet-cli's table of commands when it is built.\n\n"
           "_quillet_cli() {\n"
           "    local cur prev words cword\n"
           "    _init_completion || return\n\n"
           "    if ((cword == 1)); then\n"
           "        COMPREPLY=($(compgen -W '" +
           commands +
           " help --help --version' -- \"$cur\"))\n"
           "        return\n"
           "    fi\n\n"
           "    local command=${words[1]}\n"
           "    if [[ $command == help ]]; then\n"
           "        ((cword == 2)) && COMPREPLY=($(compgen -W '" +
           commands +
           "' -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    case $prev in\n" +
           valueCases + "        " + typedValues +
           ")\n"
           "            return\n"
           "            ;;\n"
           "    esac\n\n"
           "    local options\n"
           "    case $command in\n" +
           commandOptions +
           "        *) return ;;\n"
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    case $command in\n"
           "        " +
           folderCommands +
           ") _filedir -d ;;\n"
           "        *) _filedir ;;\n"
           "    esac\n"
           "} &&\n"
           "    complete -F _quillet_cli quillet-cli\n\n"
           "# ex: filetype=sh\n";
}

} // namespace Quillet::Cli
