/*
 * Reads RTF into a QTextDocument in two steps. Parser goes once over the characters with a stack
 * of states, one for each open group, and collects paragraphs and tables, the picture data and the
 * page setup. Builder then writes that result through a QTextCursor, either as the whole document
 * or into an existing paragraph. Byte input first goes through decodeBytes, which decides whether
 * characters from 0x80 to 0xFF still stand for code page bytes. All the public read and insert
 * calls end in run, which throws RtfError when the text does not open as RTF.
 */
#include "rtfreader.h"

#include "platform/core/formatsettings.h"
#include "rtfcodepage.h"
#include "rtferror.h"
#include "rtfunits.h"

#include <QColor>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace {

using rtf::cp1252Byte;
using rtf::cp1252Char;

constexpr int kMaxGroupDepth = 2000; // deeper groups share the state of this depth
// endCell joins further cells of a row to its last one, and insertTable cuts its column list to
// the same number.
constexpr int kMaxTableColumns = 63;
constexpr int kMaxLength = 31680; // 22 inches, the largest length word processors accept
// Letters beyond this are read but not kept. The words in the keyword table are all shorter, so a
// cut word cannot match one by accident.
constexpr int kMaxWordLength = 32;

// Returns -1 for anything but a hex digit. The callers rely on it: an escaped byte ends there, and
// white space inside picture data is passed over.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Keeps the sign, because a hanging indent or an exact line spacing is given as a negative number.
int clampLength(int twips)
{
    return std::clamp(twips, -kMaxLength, kMaxLength);
}

// Null means that there is no decoder to ask for, and flushBytes then falls back to the table of
// code page 1252. That page is not listed here because flushBytes tests for it first.
const char *decoderName(int codePage)
{
    switch (codePage) {
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

// The character set of a font decides how the escaped bytes written in that font are read: 204
// gives 1251, for example, so they are decoded as windows-1251.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 850;
    default:
        return 0; // the document's code page
    }
}

enum class Kw {
    // destinations
    FontTable,
    ColorTable,
    StyleSheet,
    Pict,
    ShpPict,
    Upr,
    Ud,
    SkipDestination,
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    Uc,
    U,
    Bin,
    // font and colour tables
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    // styles
    S,
    Cs,
    // characters
    Plain,
    F,
    Fs,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Cf,
    Highlight,
    Super,
    Sub,
    NoSuperSub,
    Up,
    Dn,
    V,
    // paragraphs
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Sl,
    SlMult,
    Tx,
    Tqr,
    Tqc,
    Tqdec,
    InTbl,
    // breaks and special characters
    Par,
    Line,
    Page,
    Tab,
    Cell,
    Row,
    NestCell,
    Character,
    // tables
    Trowd,
    Cellx,
    ClBrdrT,
    ClBrdrL,
    ClBrdrB,
    ClBrdrR,
    ClCbPat,
    PaperW,
    PaperH,
    MargL,
    MargR,
    MargT,
    MargB,
    // A border that is not kept. It still needs a kind of its own, because the style and width
    // words after it must not land on the cell side named before it.
    OtherBorder,
    BorderStyle,
    BrdrNone,
    BrdrW,
    ClVmgf,
    ClVmrg,
    ClMgf,
    ClMrg,
    TrGaph,
    TrLeft,
    TrQl,
    TrQc,
    TrQr,
    // pictures
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
};

struct Keyword {
    Kw kind;
    char16_t character = 0; // for Kw::Character
};

// Built on the first call and shared from then on. The keys are views of string literals, which
// live as long as the program, so no key text is copied. The lookup tells upper from lower case.
const std::unordered_map<std::string_view, Keyword> &keywords()
{
    static const std::unordered_map<std::string_view, Keyword> table = [] {
        std::unordered_map<std::string_view, Keyword> t = {
            {"fonttbl", {Kw::FontTable}},
            {"colortbl", {Kw::ColorTable}},
            {"stylesheet", {Kw::StyleSheet}},
            {"pict", {Kw::Pict}},
            {"shppict", {Kw::ShpPict}},
            {"upr", {Kw::Upr}},
            {"ud", {Kw::Ud}},
            {"ansi", {Kw::Ansi}},
            {"mac", {Kw::Mac}},
            {"pc", {Kw::Pc}},
            {"pca", {Kw::Pca}},
            {"ansicpg", {Kw::AnsiCpg}},
            {"deff", {Kw::Deff}},
            {"uc", {Kw::Uc}},
            {"u", {Kw::U}},
            {"bin", {Kw::Bin}},
            {"fcharset", {Kw::FCharset}},
            {"cpg", {Kw::Cpg}},
            {"red", {Kw::Red}},
            {"green", {Kw::Green}},
            {"blue", {Kw::Blue}},
            {"s", {Kw::S}},
            {"cs", {Kw::Cs}},
            {"plain", {Kw::Plain}},
            {"f", {Kw::F}},
            {"fs", {Kw::Fs}},
            {"b", {Kw::B}},
            {"i", {Kw::I}},
            {"ul", {Kw::Ul}},
            {"uld", {Kw::Ul}},
            {"uldb", {Kw::Ul}},
            {"uldash", {Kw::Ul}},
            {"uldashd", {Kw::Ul}},
            {"uldashdd", {Kw::Ul}},
            {"ulw", {Kw::Ul}},
            {"ulwave", {Kw::Ul}},
            {"ulth", {Kw::Ul}},
            {"ulthd", {Kw::Ul}},
            {"ulthdash", {Kw::Ul}},
            {"ulldash", {Kw::Ul}},
            {"ululdbwave", {Kw::Ul}},
            {"ulhwave", {Kw::Ul}},
            {"ulnone", {Kw::UlNone}},
            {"strike", {Kw::Strike}},
            {"striked", {Kw::Strike}},
            {"cf", {Kw::Cf}},
            {"highlight", {Kw::Highlight}},
            {"cb", {Kw::Highlight}},
            {"chcbpat", {Kw::Highlight}},
            {"super", {Kw::Super}},
            {"sub", {Kw::Sub}},
            {"nosupersub", {Kw::NoSuperSub}},
            {"up", {Kw::Up}},
            {"dn", {Kw::Dn}},
            {"v", {Kw::V}},
            {"pard", {Kw::Pard}},
            {"ql", {Kw::Ql}},
            {"qc", {Kw::Qc}},
            {"qr", {Kw::Qr}},
            {"qj", {Kw::Qj}},
            {"qd", {Kw::Qj}},
            {"li", {Kw::Li}},
            {"lin", {Kw::Li}},
            {"ri", {Kw::Ri}},
            {"rin", {Kw::Ri}},
            {"fi", {Kw::Fi}},
            {"sb", {Kw::Sb}},
            {"sa", {Kw::Sa}},
            {"sl", {Kw::Sl}},
            {"slmult", {Kw::SlMult}},
            {"tx", {Kw::Tx}},
            {"tb", {Kw::Tx}},
            {"tqr", {Kw::Tqr}},
            {"tqc", {Kw::Tqc}},
            {"tqdec", {Kw::Tqdec}},
            {"intbl", {Kw::InTbl}},
            {"par", {Kw::Par}},
            {"sect", {Kw::Par}},
            {"column", {Kw::Par}},
            {"line", {Kw::Line}},
            {"page", {Kw::Page}},
            {"tab", {Kw::Tab}},
            {"cell", {Kw::Cell}},
            {"row", {Kw::Row}},
            {"nestcell", {Kw::NestCell}},
            {"trowd", {Kw::Trowd}},
            {"cellx", {Kw::Cellx}},
            {"clbrdrt", {Kw::ClBrdrT}},
            {"clbrdrl", {Kw::ClBrdrL}},
            {"clbrdrb", {Kw::ClBrdrB}},
            {"clbrdrr", {Kw::ClBrdrR}},
            {"clcbpat", {Kw::ClCbPat}},
            {"paperw", {Kw::PaperW}},
            {"paperh", {Kw::PaperH}},
            {"margl", {Kw::MargL}},
            {"margr", {Kw::MargR}},
            {"margt", {Kw::MargT}},
            {"margb", {Kw::MargB}},
            {"brdrt", {Kw::OtherBorder}},
            {"brdrl", {Kw::OtherBorder}},
            {"brdrb", {Kw::OtherBorder}},
            {"brdrr", {Kw::OtherBorder}},
            {"brdrbox", {Kw::OtherBorder}},
            {"brdrbar", {Kw::OtherBorder}},
            {"brdrbtw", {Kw::OtherBorder}},
            {"trbrdrt", {Kw::OtherBorder}},
            {"trbrdrl", {Kw::OtherBorder}},
            {"trbrdrb", {Kw::OtherBorder}},
            {"trbrdrr", {Kw::OtherBorder}},
            {"trbrdrh", {Kw::OtherBorder}},
            {"trbrdrv", {Kw::OtherBorder}},
            {"chbrdr", {Kw::OtherBorder}},
            {"brdrnone", {Kw::BrdrNone}},
            {"brdrtbl", {Kw::BrdrNone}},
            {"brdrw", {Kw::BrdrW}},
            {"clvmgf", {Kw::ClVmgf}},
            {"clvmrg", {Kw::ClVmrg}},
            {"clmgf", {Kw::ClMgf}},
            {"clmrg", {Kw::ClMrg}},
            {"trgaph", {Kw::TrGaph}},
            {"trleft", {Kw::TrLeft}},
            {"trql", {Kw::TrQl}},
            {"trqc", {Kw::TrQc}},
            {"trqr", {Kw::TrQr}},
            {"pngblip", {Kw::PngBlip}},
            {"jpegblip", {Kw::JpegBlip}},
            {"emfblip", {Kw::OtherBlip}},
            {"wmetafile", {Kw::OtherBlip}},
            {"macpict", {Kw::OtherBlip}},
            {"dibitmap", {Kw::OtherBlip}},
            {"wbitmap", {Kw::OtherBlip}},
            {"pmmetafile", {Kw::OtherBlip}},
            {"picw", {Kw::PicW}},
            {"pich", {Kw::PicH}},
            {"picwgoal", {Kw::PicWGoal}},
            {"pichgoal", {Kw::PicHGoal}},
            {"picscalex", {Kw::PicScaleX}},
            {"picscaley", {Kw::PicScaleY}},
            {"emdash", {Kw::Character, 0x2014}},
            {"endash", {Kw::Character, 0x2013}},
            {"emspace", {Kw::Character, 0x2003}},
            {"enspace", {Kw::Character, 0x2002}},
            {"qmspace", {Kw::Character, 0x2005}},
            {"bullet", {Kw::Character, 0x2022}},
            {"lquote", {Kw::Character, 0x2018}},
            {"rquote", {Kw::Character, 0x2019}},
            {"ldblquote", {Kw::Character, 0x201C}},
            {"rdblquote", {Kw::Character, 0x201D}},
            {"zwj", {Kw::Character, 0x200D}},
            {"zwnj", {Kw::Character, 0x200C}},
            {"ltrmark", {Kw::Character, 0x200E}},
            {"rtlmark", {Kw::Character, 0x200F}},
        };
        // Destinations without text that are skipped even when not marked "\*".
        for (const char *name : {"info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
                 "footerf", "footnote", "annotation", "atnid", "atnauthor", "atnref", "atndate", "atntime", "atnicn",
                 "fldinst", "pn", "pnseclvl", "listtable", "listoverridetable", "revtbl", "rsidtbl", "filetbl",
                 "xmlnstbl", "pgdsctbl", "themedata", "colorschememapping", "latentstyles", "datastore", "nonshppict",
                 "tc", "txe", "xe", "rxe", "bkmkstart", "bkmkend", "comment", "template", "generator", "userprops",
                 "docvar", "objdata", "objclass", "objname", "picprop", "shpinst", "sp", "sn", "sv", "ftnsep",
                 "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "background", "keycode", "fchars", "lchars",
                 "private", "blipuid", "panose", "falt", "fontemb", "fontfile", "mmathPr", "wgrffmtfilter"})
            t.emplace(name, Keyword {Kw::SkipDestination});
        // These line styles are reduced to one fact, that the side has a border; insertTable draws
        // it solid.
        for (const char *name : {"brdrs", "brdrth", "brdrsh", "brdrdb", "brdrdot", "brdrdash", "brdrhair", "brdrdashsm",
                 "brdrdashd", "brdrdashdd", "brdrtriple", "brdrtnthsg", "brdrthtnsg", "brdrtnthtnsg", "brdrtnthmg",
                 "brdrthtnmg", "brdrtnthtnmg", "brdrtnthlg", "brdrthtnlg", "brdrtnthtnlg", "brdrwavy", "brdrwavydb",
                 "brdrdashdotstr", "brdremboss", "brdrengrave", "brdroutset", "brdrinset", "brdrframe"})
            t.emplace(name, Keyword {Kw::BorderStyle});
        return t;
    }();
    return table;
}

enum class Destination { Body, FontTable, ColorTable, StyleSheet, StyleEntry, Picture, Upr, Skip };

// The member defaults are the state after \plain. charFormat compares the whole struct for its
// cache, so a new member is covered there; it also needs a bit in CharacterSet and a line in
// applyCharacter, or styles would not pass it on.
struct CharProps {
    int font = -1; // -1: the default font
    int size = 24; // half points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int foreground = 0; // colour table index, 0 automatic
    int background = 0;
    int vertical = 0; // 1 superscript, 2 subscript
    bool operator==(const CharProps &) const = default;
};

// Lengths stay in twips until blockFormat converts them. The tab positions are the exception: they
// are already in pixels when they are stored.
struct ParaProps {
    int alignment = 0; // 0 left, 1 centre, 2 right, 3 justify
    int left = 0;
    int right = 0;
    int firstLine = 0;
    int before = 0;
    int after = 0;
    // Above 0 a minimum line height, below 0 an exact one, 0 none. With lineMultiple a positive
    // value counts in 240ths of a line.
    int lineSpacing = 0;
    bool lineMultiple = false;
    QList<QTextOption::Tab> tabs;
    // Set by the word for a right, centre or decimal tab, and used up by the next tab position.
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    bool inTable = false;
};

// What a group can change and its end puts back: openGroup pushes a copy of the top entry and
// closeGroup pops it.
struct State {
    Destination destination = Destination::Body;
    CharProps character;
    ParaProps paragraph;
    int unicodeSkip = 1;
    bool pictureOwner = false; // this group opened the picture
    bool styleOwner = false; // this group is one style of the style sheet
};

struct Run {
    QString text;
    QTextCharFormat format;
    bool image = false;
};

struct Para {
    std::vector<Run> runs;
    QTextBlockFormat format;
    // The character format in force at the paragraph mark. Builder gives it to empty paragraphs,
    // which have no run to take a font from.
    QTextCharFormat markFormat;
};

struct CellDef {
    // The right edge in twips, as a position within the row and not as a width. Widths come out
    // only in insertTable, as differences between edges.
    int right = 0;
    QColor background; // invalid: none
    std::array<int, 4> border = {0, 0, 0, 0}; // top, left, bottom, right, twips
    int verticalMerge = 0; // 1 first, 2 merged into the cell above
    bool mergedLeft = false; // merged into the cell on its left
};

struct Cell {
    std::vector<Para> paras;
};

// Cells and definitions are collected separately and can differ in number; insertTable makes them
// match before it uses one index for both.
struct Row {
    std::vector<Cell> cells;
    std::vector<CellDef> defs;
    int gap = 0;
    int left = 0;
    int alignment = 0;
};

struct Table {
    std::vector<Row> rows;
};

using Item = std::variant<Para, Table>;

struct Picture {
    enum Kind { Unknown, Png, Jpeg, Other } kind = Unknown;
    QByteArray data;
    // The first hex digit of a byte whose second has not come yet, -1 for none. It is kept here
    // because a line break may fall between the two.
    int pendingNibble = -1;
    int width = 0;
    int height = 0;
    int goalWidth = 0;
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
};

struct Font {
    QString name;
    // 0 when the font names none, and currentCodePage then takes that of the document.
    int codePage = 0;
};

// The character formats a style sets, one bit each: applying the style changes these and keeps the others.
enum CharacterSet : unsigned {
    kSetFont = 1u << 0,
    kSetSize = 1u << 1,
    kSetBold = 1u << 2,
    kSetItalic = 1u << 3,
    kSetUnderline = 1u << 4,
    kSetStrike = 1u << 5,
    kSetHidden = 1u << 6,
    kSetForeground = 1u << 7,
    kSetBackground = 1u << 8,
    kSetVertical = 1u << 9,
    // The ten bits above, 1023. The shift has to grow with a new bit, or \plain in a style would
    // not count as setting it.
    kSetAll = (1u << 10) - 1,
};

// Tells which character formats a control word decides, 0 for words of another sort. Words that
// switch a format off count as well, so a style can also remove underline or superscript.
unsigned characterSetBy(Kw kind)
{
    switch (kind) {
    case Kw::Plain:
        return kSetAll;
    case Kw::F:
        return kSetFont;
    case Kw::Fs:
        return kSetSize;
    case Kw::B:
        return kSetBold;
    case Kw::I:
        return kSetItalic;
    case Kw::Ul:
    case Kw::UlNone:
        return kSetUnderline;
    case Kw::Strike:
        return kSetStrike;
    case Kw::V:
        return kSetHidden;
    case Kw::Cf:
        return kSetForeground;
    case Kw::Highlight:
        return kSetBackground;
    case Kw::Super:
    case Kw::Sub:
    case Kw::NoSuperSub:
    case Kw::Up:
    case Kw::Dn:
        return kSetVertical;
    default:
        return 0;
    }
}

// One entry of the style sheet. The paragraph formats are taken over as a whole, the character
// formats only where characterSet has their bit.
struct StyleDef {
    CharProps character;
    unsigned characterSet = 0;
    ParaProps paragraph;

    // Only "\plain" resets the character state: a style adds its own formats to it.
    void applyCharacter(CharProps &ch) const
    {
        // The member pointer lets one lambda serve members of different types. With a style of
        // \b\fs28 only the bold and size bits are set: the text becomes bold at 14 points and
        // keeps its font and colours.
        const auto take = [&](unsigned bit, auto CharProps::*member) {
            if (characterSet & bit)
                ch.*member = character.*member;
        };
        take(kSetFont, &CharProps::font);
        take(kSetSize, &CharProps::size);
        take(kSetBold, &CharProps::bold);
        take(kSetItalic, &CharProps::italic);
        take(kSetUnderline, &CharProps::underline);
        take(kSetStrike, &CharProps::strike);
        take(kSetHidden, &CharProps::hidden);
        take(kSetForeground, &CharProps::foreground);
        take(kSetBackground, &CharProps::background);
        take(kSetVertical, &CharProps::vertical);
    }
};

// Good for one run: parse reads to the end of the text and leaves its results in the public
// members. It holds only a view of the text, so the caller's string must outlive it.
class Parser {
public:
    Parser(QStringView text, bool rawBytesAreCodePage)
        : m_text(text)
        , m_rawBytes(rawBytesAreCodePage)
    {
    }

    void parse();

    std::vector<Item> items;
    Para trailing; // the text after the last paragraph mark
    RtfPageSetup page;
    // The encoded picture files under the names that the image runs refer to. The name comes from
    // a hash of the data, so a picture used twice is kept once.
    QHash<QString, QByteArray> images;

private:
    State &state() { return m_stack.back(); }
    void openGroup();
    void closeGroup();
    void controlWord(std::string_view word, bool hasParameter, int parameter);
    void controlSymbol(QChar symbol);
    void handleKeyword(const Keyword &keyword, bool hasParameter, int parameter);
    void bodyText(QChar c);
    void text(QChar c);
    void flushBytes();
    void hexByte(unsigned char byte);
    void binary(qsizetype count);
    void endParagraph(bool intoCell);
    void endCell();
    void endRow();
    void closeTable();
    void finishPicture();
    void commitFont();
    void commitStyle();
    void resetRowDefinition();
    Para takeParagraph();
    QTextCharFormat charFormat(const CharProps &props);
    QTextBlockFormat blockFormat(const ParaProps &props) const;
    int currentCodePage() const;
    void defaultState(State &s) const;

    QStringView m_text;
    qsizetype m_pos = 0;
    // True when the text is bytes widened one by one, so that a character from 0x80 to 0xFF is a
    // code page byte and not yet a character.
    bool m_rawBytes = false;
    std::vector<State> m_stack;
    int m_overflowDepth = 0; // groups opened beyond kMaxGroupDepth
    // Set by the symbol \* and used up by the next control word, which decides whether the group
    // is read or skipped.
    bool m_ignorableNext = false;
    int m_skipFallback = 0;
    QByteArray m_bytes; // \'hh bytes waiting to be decoded
    int m_codePage = 1252;
    int m_defaultFont = 0;

    QHash<int, Font> m_fonts;
    int m_fontNumber = -1;
    QString m_fontName;
    int m_fontCodePage = 0;

    std::vector<QColor> m_colors;
    // -1 means not given. An entry with none of the three is the automatic colour, stored as an
    // invalid QColor.
    int m_red = -1, m_green = -1, m_blue = -1;

    QHash<int, StyleDef> m_styles;
    int m_styleNumber = 0;
    unsigned m_styleCharacterSet = 0; // what the style being read sets

    Picture m_picture;

    Para m_para;
    // Waits for the next paragraph to be taken, which then starts on a new page.
    bool m_pageBreak = false;
    // The last format built, as neighbouring characters mostly share their properties. New fonts
    // and colours clear m_cacheValid, because the same numbers may then stand for another format.
    CharProps m_cachedProps;
    QTextCharFormat m_cachedFormat;
    bool m_cacheValid = false;

    // A table row grows in steps: paragraphs gather here, endCell moves them into m_cells, and
    // endRow moves those into the table at the end of items.
    std::vector<Para> m_cellParas;
    std::vector<Cell> m_cells;
    // Kept after a row has ended, so a following row without its own \trowd uses the same
    // definitions again.
    std::vector<CellDef> m_rowDefs;
    CellDef m_pendingDef;
    // Whether a border style was named for each side: a width alone does not make a border.
    std::array<bool, 4> m_pendingBorderSet = {false, false, false, false};
    int m_borderTarget = -1; // side of m_pendingDef, -1 none
    int m_rowGap = 0;
    int m_rowLeft = 0;
    int m_rowAlignment = 0;
    bool m_tableOpen = false;
};

// Resets only the formats. The destination, the substitute length and the owner flags stay as the
// caller has set them.
void Parser::defaultState(State &s) const
{
    s.character = CharProps();
    s.paragraph = ParaProps();
}

// Splits the text into braces, control words, control symbols, escaped bytes and plain characters,
// and hands each to its own method. m_pos is moved before such a call, because binary goes on
// reading from there.
void Parser::parse()
{
    m_stack.reserve(64);
    m_stack.emplace_back();
    m_stack.back().destination = Destination::Skip; // text before the first group is not part of it
    const qsizetype n = m_text.size();
    bool started = false;
    while (m_pos < n) {
        const QChar c = m_text[m_pos];
        const char16_t u = c.unicode();
        if (u == '{') {
            ++m_pos;
            // Waiting bytes must be decoded before the state changes, since the font and the
            // destination in force when they were read decide what they become. The same goes for
            // a closing brace and for control words.
            flushBytes();
            openGroup();
            if (!started) {
                // The new entry copied Skip from the entry below it; only the first group, the
                // document itself, is switched to Body.
                started = true;
                m_stack.back().destination = Destination::Body;
            }
        } else if (u == '}') {
            ++m_pos;
            flushBytes();
            // Two entries are the base one and the document's own group, so this brace closes the
            // document and what follows it is not read.
            if (m_stack.size() <= 2 && m_overflowDepth == 0)
                break; // the end of the document
            closeGroup();
        } else if (u == '\\') {
            ++m_pos;
            if (m_pos >= n)
                break;
            const QChar next = m_text[m_pos];
            const char16_t nu = next.unicode();
            if ((nu >= 'a' && nu <= 'z') || (nu >= 'A' && nu <= 'Z')) {
                flushBytes();
                char word[kMaxWordLength + 1];
                int length = 0;
                while (m_pos < n) {
                    const char16_t w = m_text[m_pos].unicode();
                    if (!((w >= 'a' && w <= 'z') || (w >= 'A' && w <= 'Z')))
                        break;
                    if (length < kMaxWordLength)
                        word[length++] = char(w);
                    ++m_pos;
                }
                bool hasParameter = false;
                bool negative = false;
                long long value = 0;
                // The minus belongs to the number only when a digit follows it; otherwise it stays
                // in the text as a hyphen.
                if (m_pos < n && m_text[m_pos] == u'-' && m_pos + 1 < n && m_text[m_pos + 1].isDigit()) {
                    negative = true;
                    ++m_pos;
                }
                int digits = 0;
                while (m_pos < n) {
                    const char16_t d = m_text[m_pos].unicode();
                    if (d < '0' || d > '9')
                        break;
                    hasParameter = true;
                    // Digits after the tenth are passed over but not counted, so value cannot
                    // overflow: 123456789012 is read as 1234567890. The limit below then makes it
                    // fit an int with either sign.
                    if (++digits <= 10)
                        value = value * 10 + (d - '0');
                    ++m_pos;
                }
                value = std::min<long long>(value, 2000000000LL);
                // One space after a control word only ends the word. A second one is text.
                if (m_pos < n && m_text[m_pos] == u' ')
                    ++m_pos;
                controlWord(std::string_view(word, length), hasParameter, int(negative ? -value : value));
            } else if (nu == '\'') {
                // No flushBytes here, unlike for the other escapes: a character of a double-byte
                // code page comes as two escaped bytes in a row, which must be decoded together.
                ++m_pos;
                int byte = 0;
                int got = 0;
                while (got < 2 && m_pos < n) {
                    const int digit = hexDigit(m_text[m_pos]);
                    if (digit < 0)
                        break;
                    byte = byte * 16 + digit;
                    ++got;
                    ++m_pos;
                }
                // \'e9 gives 14 * 16 + 9 = 233. With fewer than two digits nothing is added,
                // though a single digit has been consumed.
                if (got == 2)
                    hexByte((unsigned char)byte);
            } else {
                ++m_pos;
                flushBytes();
                controlSymbol(next);
            }
        } else {
            ++m_pos;
            // Line breaks in the source mean nothing in RTF. They are passed over without a flush,
            // so a double-byte character divided by one stays whole.
            if (u == '\r' || u == '\n')
                continue;
            // An unescaped byte of a text that is not UTF-8 is handled like an escaped one and
            // waits for the code page of its font.
            if (m_rawBytes && u >= 0x80 && u <= 0xFF) {
                hexByte((unsigned char)u);
                continue;
            }
            flushBytes();
            if (u == '\t') {
                text(QChar(u'\t'));
            } else if (u >= 0x20 && u != 0x7F) {
                text(c);
            }
        }
    }
    flushBytes();
    // A truncated text: close what is open.
    m_overflowDepth = 0;
    // Closing finishes a picture, font or style that was cut off. The document's own group stays
    // on the stack, because the last row and paragraph still read their formats from it.
    while (m_stack.size() > 2)
        closeGroup();
    // Keeps a last row that has no \row. endRow takes the waiting text into a cell, so the
    // trailing paragraph below is then empty.
    if (!m_cells.empty() || !m_cellParas.empty() || (!m_para.runs.empty() && state().paragraph.inTable))
        endRow();
    trailing = takeParagraph();
}

// Pushes a copy of the current state, so formats changed inside the group end with it. The owner
// flags are not copied: the work at the end of a picture or style belongs to the group that began
// it.
void Parser::openGroup()
{
    m_skipFallback = 0;
    if (m_stack.size() >= size_t(kMaxGroupDepth)) {
        // Only counted, so that the matching braces can be counted down again and the stack stays
        // in step with the text.
        ++m_overflowDepth;
        return;
    }
    State copy = m_stack.back();
    copy.pictureOwner = false;
    copy.styleOwner = false;
    // A group directly inside the style sheet is one style. It starts from the default formats and
    // number 0, which stands when the entry names no number. Groups further inside copy StyleEntry
    // and do not own a style.
    if (copy.destination == Destination::StyleSheet) {
        copy.destination = Destination::StyleEntry;
        copy.styleOwner = true;
        defaultState(copy);
        m_styleNumber = 0;
        m_styleCharacterSet = 0;
    }
    m_stack.push_back(std::move(copy));
    m_ignorableNext = false;
}

// Finishes what the group was collecting, then drops its state. The pop comes last because
// finishPicture and commitStyle read their formats from the top entry.
void Parser::closeGroup()
{
    m_skipFallback = 0;
    m_ignorableNext = false;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_stack.size() <= 1)
        return;
    const State &closing = m_stack.back();
    if (closing.pictureOwner)
        finishPicture();
    if (closing.styleOwner)
        commitStyle();
    // Saves a font entry that was not ended by a semicolon. After one that was, the name is empty
    // and nothing happens here.
    if (closing.destination == Destination::FontTable && !m_fontName.trimmed().isEmpty())
        commitFont();
    m_stack.pop_back();
}

void Parser::controlSymbol(QChar symbol)
{
    // A symbol counts as one character of the substitute, whatever it would have meant.
    if (m_skipFallback > 0) {
        --m_skipFallback;
        return;
    }
    switch (symbol.unicode()) {
    case '\\':
    case '{':
    case '}':
        text(symbol);
        break;
    case '~':
        // This symbol is the no-break space; the two after it are the optional hyphen and the
        // non-breaking hyphen.
        text(QChar(0x00A0));
        break;
    case '-':
        text(QChar(0x00AD));
        break;
    case '_':
        text(QChar(0x2011));
        break;
    case '*':
        m_ignorableNext = true;
        break;
    case '\r':
    case '\n':
        // A backslash before a line break means the same as \par.
        if (state().destination == Destination::Body)
            endParagraph(false);
        break;
    case '\t':
        text(QChar(u'\t'));
        break;
    default:
        break;
    }
}

void Parser::controlWord(std::string_view word, bool hasParameter, int parameter)
{
    const auto &table = keywords();
    const auto found = table.find(word);
    const bool ignorable = m_ignorableNext;
    m_ignorableNext = false;
    if (state().destination == Destination::Skip) {
        // Even a skipped group must step over binary data, since its bytes may look like braces
        // and would upset the nesting of groups.
        if (found != table.end() && found->second.kind == Kw::Bin && hasParameter)
            binary(parameter);
        return;
    }
    // A word counts as one character of the substitute. \bin is let through, because its data has
    // to be passed over in any case.
    if (m_skipFallback > 0 && (found == table.end() || found->second.kind != Kw::Bin)) {
        --m_skipFallback;
        return;
    }
    if (found == table.end()) {
        // The mark \* before an unknown word means that the whole group may be skipped. Without
        // the mark just the word is ignored, and the text of the group is kept.
        if (ignorable)
            state().destination = Destination::Skip;
        return;
    }
    if (ignorable) {
        // These are handled despite the mark. Style sheets write character styles as \*\cs, so
        // skipping there would lose them. Other known words after the mark skip their group.
        switch (found->second.kind) {
        case Kw::FontTable:
        case Kw::ColorTable:
        case Kw::StyleSheet:
        case Kw::Pict:
        case Kw::ShpPict:
        case Kw::Ud:
        case Kw::Cs:
            break;
        default:
            state().destination = Destination::Skip;
            return;
        }
    }
    handleKeyword(found->second, hasParameter, parameter);
}

// Works by destination: first a picture, then the words that count wherever they stand, then the
// font and colour tables, and last the formats and breaks, which are for body text and style
// entries. Each stage returns, so a word does not reach a later one by mistake.
void Parser::handleKeyword(const Keyword &keyword, bool hasParameter, int parameter)
{
    State &s = state();
    CharProps &ch = s.character;
    ParaProps &pa = s.paragraph;
    // For words that switch a format: \b and \b1 turn it on, \b0 turns it off.
    const bool on = !hasParameter || parameter != 0;
    const Destination dest = s.destination;

    // A picture takes only its own words. The others are dropped here, so formats inside the group
    // do not reach the text.
    if (dest == Destination::Picture) {
        switch (keyword.kind) {
        case Kw::PngBlip:
            m_picture.kind = Picture::Png;
            break;
        case Kw::JpegBlip:
            m_picture.kind = Picture::Jpeg;
            break;
        case Kw::OtherBlip:
            m_picture.kind = Picture::Other;
            break;
        case Kw::PicW:
            m_picture.width = std::max(0, parameter);
            break;
        case Kw::PicH:
            m_picture.height = std::max(0, parameter);
            break;
        case Kw::PicWGoal:
            m_picture.goalWidth = std::clamp(parameter, 0, kMaxLength);
            break;
        case Kw::PicHGoal:
            m_picture.goalHeight = std::clamp(parameter, 0, kMaxLength);
            break;
        case Kw::PicScaleX:
            // At least 1 percent, so a scale of 0 does not shrink the picture to nothing.
            m_picture.scaleX = std::clamp(parameter, 1, 1000);
            break;
        case Kw::PicScaleY:
            m_picture.scaleY = std::clamp(parameter, 1, 1000);
            break;
        case Kw::Bin:
            if (hasParameter)
                binary(parameter);
            break;
        case Kw::SkipDestination:
            // Must not go on as picture data: text would take the digits and the letters a to f of
            // such a group for bytes of the picture.
            s.destination = Destination::Skip;
            break;
        default:
            break;
        }
        return;
    }

    switch (keyword.kind) {
    case Kw::FontTable:
        s.destination = Destination::FontTable;
        m_fontNumber = -1;
        m_fontName.clear();
        return;
    case Kw::ColorTable:
        s.destination = Destination::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        return;
    case Kw::StyleSheet:
        s.destination = Destination::StyleSheet;
        return;
    case Kw::Pict:
        // Pictures are read only in body text. In a table of fonts or styles the group is skipped,
        // so its hex digits do not end up in a name.
        if (dest == Destination::Body) {
            s.destination = Destination::Picture;
            s.pictureOwner = true;
            m_picture = Picture();
        } else {
            s.destination = Destination::Skip;
        }
        return;
    case Kw::ShpPict:
        // Nothing to switch: the \pict group inside starts as Body and is read as usual. The copy
        // for older readers, \nonshppict, is among the skipped destinations, so the picture does
        // not come twice.
        return;
    case Kw::Upr:
        s.destination = Destination::Upr;
        return;
    case Kw::Ud:
        if (dest == Destination::Upr)
            s.destination = Destination::Body;
        return;
    case Kw::SkipDestination:
        s.destination = Destination::Skip;
        return;
    case Kw::Bin:
        if (hasParameter)
            binary(parameter);
        return;
    case Kw::Ansi:
        m_codePage = 1252;
        return;
    case Kw::Mac:
        m_codePage = 10000;
        return;
    case Kw::Pc:
        m_codePage = 437;
        return;
    case Kw::Pca:
        m_codePage = 850;
        return;
    case Kw::AnsiCpg:
        m_codePage = parameter > 0 && parameter < 65536 ? parameter : 1252;
        return;
    case Kw::Deff:
        m_defaultFont = parameter;
        return;
    case Kw::Uc:
        s.unicodeSkip = std::clamp(parameter, 0, 16);
        return;
    case Kw::U:
        if (hasParameter) {
            text(QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter)));
            // Set only after text, which would otherwise drop the character itself as the first of
            // its substitutes.
            m_skipFallback = s.unicodeSkip;
        }
        return;
    default:
        break;
    }

    if (dest == Destination::FontTable) {
        switch (keyword.kind) {
        case Kw::F:
            // Fonts may follow each other without groups of their own, so the next \f also saves
            // the entry before it. This has to happen before the number changes.
            if (!m_fontName.trimmed().isEmpty())
                commitFont();
            m_fontNumber = parameter;
            m_fontName.clear();
            m_fontCodePage = 0;
            break;
        case Kw::FCharset:
            m_fontCodePage = codePageOfCharset(parameter);
            break;
        case Kw::Cpg:
            m_fontCodePage = parameter;
            break;
        default:
            break;
        }
        return;
    }
    if (dest == Destination::ColorTable) {
        switch (keyword.kind) {
        case Kw::Red:
            m_red = std::clamp(parameter, 0, 255);
            break;
        case Kw::Green:
            m_green = std::clamp(parameter, 0, 255);
            break;
        case Kw::Blue:
            m_blue = std::clamp(parameter, 0, 255);
            break;
        default:
            break;
        }
        return;
    }
    // Everything below formats text or a style, or ends a piece of body text, and would make no
    // sense in the other destinations.
    if (dest != Destination::Body && dest != Destination::StyleEntry)
        return;
    // Notes that the style decides this format, even when it sets the default value; the value
    // itself goes into the state as it does for text.
    if (dest == Destination::StyleEntry)
        m_styleCharacterSet |= characterSetBy(keyword.kind);

    switch (keyword.kind) {
    case Kw::S:
        if (dest == Destination::StyleEntry) {
            m_styleNumber = parameter;
        } else if (const auto it = m_styles.constFind(parameter); it != m_styles.constEnd()) {
            // Being in a table is not part of a style. Without putting it back, a style named
            // after \intbl would move the paragraph out of its cell.
            const bool inTable = pa.inTable;
            pa = it->paragraph;
            pa.inTable = inTable;
            it->applyCharacter(ch);
        }
        break;
    case Kw::Cs:
        // Character styles get negative keys in the same map: \cs0 is kept under -1 and \cs10
        // under -11, so neither meets the paragraph style of the same number.
        if (dest == Destination::StyleEntry) {
            m_styleNumber = -1 - parameter; // character styles are kept apart from paragraph styles
        } else if (const auto it = m_styles.constFind(-1 - parameter); it != m_styles.constEnd()) {
            it->applyCharacter(ch);
        }
        break;
    case Kw::Plain:
        ch = CharProps();
        break;
    case Kw::F:
        ch.font = parameter;
        break;
    case Kw::Fs:
        // Half points: a missing or zero size gives the default 24, which is 12 points, and the
        // largest is 3276, or 1638 points.
        ch.size = hasParameter && parameter > 0 ? std::min(parameter, 3276) : 24;
        break;
    case Kw::B:
        ch.bold = on;
        break;
    case Kw::I:
        ch.italic = on;
        break;
    case Kw::Ul:
        ch.underline = on;
        break;
    case Kw::UlNone:
        ch.underline = false;
        break;
    case Kw::Strike:
        ch.strike = on;
        break;
    case Kw::Cf:
        ch.foreground = std::max(0, parameter);
        break;
    case Kw::Highlight:
        ch.background = std::max(0, parameter);
        break;
    case Kw::Super:
        ch.vertical = 1;
        break;
    case Kw::Sub:
        ch.vertical = 2;
        break;
    case Kw::NoSuperSub:
        ch.vertical = 0;
        break;
    case Kw::Up:
        ch.vertical = hasParameter && parameter == 0 ? 0 : 1;
        break;
    case Kw::Dn:
        ch.vertical = hasParameter && parameter == 0 ? 0 : 2;
        break;
    case Kw::V:
        ch.hidden = on;
        break;
    case Kw::Pard:
        // Also ends membership of a table, so a paragraph in a cell needs \intbl again after
        // \pard.
        pa = ParaProps();
        break;
    case Kw::Ql:
        pa.alignment = 0;
        break;
    case Kw::Qc:
        pa.alignment = 1;
        break;
    case Kw::Qr:
        pa.alignment = 2;
        break;
    case Kw::Qj:
        pa.alignment = 3;
        break;
    case Kw::Li:
        pa.left = clampLength(parameter);
        break;
    case Kw::Ri:
        pa.right = clampLength(parameter);
        break;
    case Kw::Fi:
        pa.firstLine = clampLength(parameter);
        break;
    case Kw::Sb:
        pa.before = std::clamp(parameter, 0, kMaxLength);
        break;
    case Kw::Sa:
        pa.after = std::clamp(parameter, 0, kMaxLength);
        break;
    case Kw::Sl:
        pa.lineSpacing = clampLength(parameter);
        break;
    case Kw::SlMult:
        pa.lineMultiple = on;
        break;
    case Kw::Tqr:
        pa.nextTabType = QTextOption::RightTab;
        break;
    case Kw::Tqc:
        pa.nextTabType = QTextOption::CenterTab;
        break;
    case Kw::Tqdec:
        pa.nextTabType = QTextOption::DelimiterTab;
        break;
    case Kw::Tx:
        if (pa.tabs.size() < 64) {
            QTextOption::Tab tab(std::clamp(parameter, 0, kMaxLength) / kTwipsPerPixel, pa.nextTabType);
            // A decimal tab lines numbers up at the separator of the current format settings, not
            // at one named in the RTF.
            if (pa.nextTabType == QTextOption::DelimiterTab)
                tab.delimiter = FormatSettings::current().decimalSeparator;
            pa.tabs.append(tab);
        }
        // The tab type holds for one position. It is reset even when the list is full.
        pa.nextTabType = QTextOption::LeftTab;
        break;
    case Kw::InTbl:
        pa.inTable = true;
        break;
    case Kw::Character:
        text(QChar(keyword.character));
        break;
    case Kw::Tab:
        text(QChar(u'\t'));
        break;
    case Kw::Line:
        text(QChar(QChar::LineSeparator));
        break;
    case Kw::Par:
        if (dest == Destination::Body)
            endParagraph(false);
        break;
    case Kw::NestCell:
        // A cell of a nested table becomes a paragraph of the outer cell: the inner table loses
        // its grid but keeps its text.
        if (dest == Destination::Body)
            endParagraph(true);
        break;
    case Kw::Page:
        if (dest == Destination::Body) {
            // Text before the break ends its paragraph first. With no text waiting no paragraph is
            // made, and the break simply goes to the next one.
            if (!m_para.runs.empty())
                endParagraph(false);
            m_pageBreak = true;
        }
        break;
    case Kw::Cell:
        if (dest == Destination::Body)
            endCell();
        break;
    case Kw::Row:
        if (dest == Destination::Body)
            endRow();
        break;
    case Kw::Trowd:
        resetRowDefinition();
        break;
    case Kw::Cellx:
        // Ends the definition of one cell: the words before it described the cell, and this one
        // gives its right edge.
        m_pendingDef.right = std::clamp(parameter, 0, kMaxLength * 4);
        for (int side = 0; side < 4; ++side) {
            int &width = m_pendingDef.border[side];
            // A side needs a style to have a border, and gets 15 twips when no width was given.
            // \clbrdrt\brdrs\brdrw10 gives 10, \clbrdrt\brdrs gives 15, and \clbrdrt\brdrw10
            // without a style gives 0.
            width = m_pendingBorderSet[side] ? (width > 0 ? width : 15) : 0;
        }
        // More than the column limit, because the definitions of cells merged to the left count
        // here too and are removed only in insertTable.
        if (m_rowDefs.size() < size_t(kMaxTableColumns) * 2)
            m_rowDefs.push_back(m_pendingDef);
        m_pendingDef = CellDef();
        m_pendingBorderSet = {false, false, false, false};
        m_borderTarget = -1;
        break;
    case Kw::ClBrdrT:
        // The style and width words that follow go to this side, until another side is named or
        // the cell ends.
        m_borderTarget = 0;
        break;
    case Kw::ClBrdrL:
        m_borderTarget = 1;
        break;
    case Kw::ClBrdrB:
        m_borderTarget = 2;
        break;
    case Kw::ClBrdrR:
        m_borderTarget = 3;
        break;
    case Kw::ClCbPat:
        // Entry 0 of the colour table is the automatic colour and leaves the cell without a
        // background.
        if (parameter > 0 && size_t(parameter) < m_colors.size())
            m_pendingDef.background = m_colors[size_t(parameter)];
        break;
    case Kw::PaperW:
        page.width = std::clamp(parameter, 0, kMaxLength * 4);
        break;
    case Kw::PaperH:
        page.height = std::clamp(parameter, 0, kMaxLength * 4);
        break;
    case Kw::MargL:
        page.left = std::clamp(parameter, 0, kMaxLength * 4);
        break;
    case Kw::MargR:
        page.right = std::clamp(parameter, 0, kMaxLength * 4);
        break;
    case Kw::MargT:
        page.top = std::clamp(parameter, 0, kMaxLength * 4);
        break;
    case Kw::MargB:
        page.bottom = std::clamp(parameter, 0, kMaxLength * 4);
        break;
    case Kw::OtherBorder:
        m_borderTarget = -1;
        break;
    case Kw::BorderStyle:
        if (m_borderTarget >= 0)
            m_pendingBorderSet[m_borderTarget] = true;
        break;
    case Kw::BrdrNone:
        if (m_borderTarget >= 0)
            m_pendingBorderSet[m_borderTarget] = false;
        break;
    case Kw::BrdrW:
        if (m_borderTarget >= 0)
            m_pendingDef.border[m_borderTarget] = std::clamp(parameter, 0, 255);
        break;
    case Kw::ClVmgf:
        m_pendingDef.verticalMerge = 1;
        break;
    case Kw::ClVmrg:
        m_pendingDef.verticalMerge = 2;
        break;
    case Kw::ClMgf:
        // Nothing to note for the first cell of a horizontal merge: insertTable widens it from the
        // cells marked as merged into it.
        break;
    case Kw::ClMrg:
        m_pendingDef.mergedLeft = true;
        break;
    case Kw::TrGaph:
        m_rowGap = std::clamp(parameter, 0, 1440);
        break;
    case Kw::TrLeft:
        m_rowLeft = clampLength(parameter);
        break;
    case Kw::TrQl:
        m_rowAlignment = 0;
        break;
    case Kw::TrQc:
        m_rowAlignment = 1;
        break;
    case Kw::TrQr:
        m_rowAlignment = 2;
        break;
    default:
        break;
    }
}

// Clears only the description of the row. Cells already read stay in m_cells, so a \trowd that
// comes between the cell texts and \row does not lose them.
void Parser::resetRowDefinition()
{
    m_rowDefs.clear();
    m_pendingDef = CellDef();
    m_pendingBorderSet = {false, false, false, false};
    m_borderTarget = -1;
    m_rowGap = 0;
    m_rowLeft = 0;
    m_rowAlignment = 0;
}

// Takes the data of \bin, which follows the word directly, as it stands. m_pos moves past it
// whatever the destination is, so braces and backslashes among the bytes are not read as RTF.
void Parser::binary(qsizetype count)
{
    m_skipFallback = 0;
    // A negative count becomes 0 and one past the end is cut to what is left.
    const qsizetype available = std::min<qsizetype>(std::max<qsizetype>(count, 0), m_text.size() - m_pos);
    if (state().destination == Destination::Picture) {
        QByteArray &data = m_picture.data;
        data.reserve(data.size() + available);
        for (qsizetype i = 0; i < available; ++i)
            data.append(char(m_text[m_pos + i].unicode() & 0xFF));
    }
    m_pos += available;
}

// The code page for escaped bytes: that of the current font when it has one, else that of the
// document. Font -1 stands for the default font, as in charFormat.
int Parser::currentCodePage() const
{
    const State &s = m_stack.back();
    const int number = s.character.font < 0 ? m_defaultFont : s.character.font;
    const auto it = m_fonts.constFind(number);
    if (it != m_fonts.constEnd() && it->codePage != 0)
        return it->codePage;
    return m_codePage;
}

void Parser::hexByte(unsigned char byte)
{
    if (m_skipFallback > 0) {
        --m_skipFallback;
        return;
    }
    if (state().destination == Destination::Picture) {
        // "\'hh" inside picture data does not occur; keep the byte as data
        m_picture.data.append(char(byte));
        return;
    }
    m_bytes.append(char(byte));
}

// Decodes the collected bytes in one go: \'82\'a0 in code page 932 is the single character U+3042,
// while byte by byte it would be wrong. The result goes through text, so it reaches a font name as
// well as the body.
void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_bytes, QByteArray());
    const int codePage = currentCodePage();
    const char *name = codePage == 1252 ? nullptr : decoderName(codePage);
    if (name) {
        QStringDecoder decoder(name);
        // Qt may have been built without this decoder. The bytes are then read as code page 1252,
        // so there is still some text.
        if (decoder.isValid()) {
            const QString decoded = decoder.decode(bytes);
            for (QChar c : decoded)
                text(c);
            return;
        }
    }
    for (char b : bytes)
        text(cp1252Char((unsigned char)b));
}

void Parser::text(QChar c)
{
    if (m_skipFallback > 0) {
        --m_skipFallback;
        return;
    }
    switch (state().destination) {
    case Destination::Body:
        bodyText(c);
        break;
    case Destination::FontTable:
        if (c == u';')
            commitFont();
        else
            m_fontName.append(c);
        break;
    case Destination::ColorTable:
        // Each semicolon ends one entry, even an empty one, so the indexes stay right:
        // ";\red255\green0\blue0;" gives the automatic colour at 0 and red at 1.
        if (c == u';') {
            if (m_colors.size() < 4096)
                m_colors.push_back(m_red < 0 && m_green < 0 && m_blue < 0
                        ? QColor()
                        : QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
            m_red = m_green = m_blue = -1;
            m_cacheValid = false;
        }
        break;
    case Destination::Picture: {
        const int digit = hexDigit(c);
        // White space between the digits is passed over.
        if (digit < 0)
            break;
        if (m_picture.pendingNibble < 0) {
            m_picture.pendingNibble = digit;
        } else {
            // Digits 8 and 9 make the byte 8 * 16 + 9 = 137.
            m_picture.data.append(char(m_picture.pendingNibble * 16 + digit));
            m_picture.pendingNibble = -1;
        }
        break;
    }
    default:
        break;
    }
}

// Adds a character to the paragraph being read, in the last run when the format is the same and in
// a new run otherwise. Hidden text and control characters other than the tab are dropped.
void Parser::bodyText(QChar c)
{
    const CharProps &props = state().character;
    if (props.hidden || (c.unicode() < 0x20 && c != u'\t'))
        return;
    const QTextCharFormat format = charFormat(props);
    // An image run is not extended even when the formats match, since its one character stands for
    // the picture.
    if (m_para.runs.empty() || m_para.runs.back().image || m_para.runs.back().format != format)
        m_para.runs.push_back(Run {QString(), format});
    m_para.runs.back().text.append(c);
}

QTextCharFormat Parser::charFormat(const CharProps &props)
{
    if (m_cacheValid && props == m_cachedProps)
        return m_cachedFormat;
    QTextCharFormat f;
    const int number = props.font < 0 ? m_defaultFont : props.font;
    const auto font = m_fonts.constFind(number);
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        f.setFontFamilies(QStringList {font->name});
    // The size is in half points: 21 gives 10.5 points.
    f.setFontPointSize(props.size / 2.0);
    if (props.bold)
        f.setFontWeight(QFont::Bold);
    if (props.italic)
        f.setFontItalic(true);
    if (props.underline)
        f.setFontUnderline(true);
    if (props.strike)
        f.setFontStrikeOut(true);
    // Index 0, an index beyond the table and an automatic entry all leave the colour unset, so the
    // document's own applies.
    if (props.foreground > 0 && size_t(props.foreground) < m_colors.size() && m_colors[props.foreground].isValid())
        f.setForeground(m_colors[props.foreground]);
    if (props.background > 0 && size_t(props.background) < m_colors.size() && m_colors[props.background].isValid())
        f.setBackground(m_colors[props.background]);
    if (props.vertical == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (props.vertical == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    m_cachedProps = props;
    m_cachedFormat = f;
    m_cacheValid = true;
    return f;
}

// Converts the paragraph state from twips to pixels. Values of 0 are not set at all, which leaves
// those properties absent in the format.
QTextBlockFormat Parser::blockFormat(const ParaProps &props) const
{
    QTextBlockFormat f;
    switch (props.alignment) {
    case 1:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case 2:
        f.setAlignment(Qt::AlignRight);
        break;
    case 3:
        f.setAlignment(Qt::AlignJustify);
        break;
    default:
        break;
    }
    if (props.left)
        f.setLeftMargin(props.left / kTwipsPerPixel);
    if (props.right)
        f.setRightMargin(props.right / kTwipsPerPixel);
    if (props.firstLine)
        f.setTextIndent(props.firstLine / kTwipsPerPixel);
    if (props.before)
        f.setTopMargin(props.before / kTwipsPerPixel);
    if (props.after)
        f.setBottomMargin(props.after / kTwipsPerPixel);
    // A multiple is in 240ths of a line: 360 gives 360 * 100 / 240 = 150 percent. Otherwise a
    // positive value is a least height that taller content may exceed, and a negative one an exact
    // height.
    if (props.lineSpacing > 0 && props.lineMultiple)
        f.setLineHeight(props.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (props.lineSpacing > 0)
        f.setLineHeight(props.lineSpacing / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
    else if (props.lineSpacing < 0)
        f.setLineHeight(-props.lineSpacing / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
    if (!props.tabs.isEmpty())
        f.setTabPositions(props.tabs);
    return f;
}

// Takes the finished paragraph and leaves an empty one. The formats are read here, at its end,
// because in RTF the state at the paragraph mark holds for the whole paragraph.
Para Parser::takeParagraph()
{
    Para p = std::exchange(m_para, Para());
    p.format = blockFormat(state().paragraph);
    p.markFormat = charFormat(state().character);
    // The flag is cleared with its use, so a single paragraph gets the break.
    if (m_pageBreak) {
        p.format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_pageBreak = false;
    }
    return p;
}

// Sends the paragraph to the open cell or to the main list. Outside a table it also closes the
// open table, so a later row starts a new one.
void Parser::endParagraph(bool intoCell)
{
    if (intoCell || state().paragraph.inTable) {
        m_cellParas.push_back(takeParagraph());
        return;
    }
    closeTable();
    items.push_back(takeParagraph());
}

// Takes the current paragraph even when it is empty, so a finished cell has at least one
// paragraph, with its format.
void Parser::endCell()
{
    m_cellParas.push_back(takeParagraph());
    Cell cell;
    cell.paras = std::move(m_cellParas);
    m_cellParas.clear();
    if (m_cells.size() < size_t(kMaxTableColumns)) {
        m_cells.push_back(std::move(cell));
    } else {
        // Over the column limit no cell is added, but the paragraphs are kept at the end of the
        // last one.
        auto &last = m_cells.back().paras;
        last.insert(last.end(), std::make_move_iterator(cell.paras.begin()), std::make_move_iterator(cell.paras.end()));
    }
}

void Parser::endRow()
{
    // Text after the last \cell becomes one more cell instead of being lost.
    if (!m_para.runs.empty() || !m_cellParas.empty())
        endCell();
    // A \row without cells makes no row and does not open a table.
    if (m_cells.empty())
        return;
    Row row;
    row.cells = std::move(m_cells);
    m_cells.clear();
    // A copy, because the next row may rely on the same definitions.
    row.defs = m_rowDefs;
    row.gap = m_rowGap;
    row.left = m_rowLeft;
    row.alignment = m_rowAlignment;
    // Rows join one table until a paragraph outside it calls closeTable.
    if (!m_tableOpen || items.empty() || !std::holds_alternative<Table>(items.back()))
        items.emplace_back(Table());
    std::get<Table>(items.back()).rows.push_back(std::move(row));
    m_tableOpen = true;
}

// A row still waiting for its \row is finished first, so that it lands in this table and before
// the paragraph that follows.
void Parser::closeTable()
{
    if (!m_cells.empty() || !m_cellParas.empty())
        endRow();
    m_tableOpen = false;
}

// May be called twice for one font, at its semicolon and at the end of its group. Clearing the
// name first makes the second call do nothing.
void Parser::commitFont()
{
    QString name = m_fontName.trimmed();
    m_fontName.clear();
    if (m_fontNumber < 0 || name.isEmpty() || m_fonts.size() > 4096)
        return;
    m_fonts.insert(m_fontNumber, Font {name, m_fontCodePage});
    m_cacheValid = false;
}

// Reads the top state, so it must run before the group is popped. A number that comes again
// replaces the earlier style.
void Parser::commitStyle()
{
    if (m_styles.size() > 4096)
        return;
    const State &s = m_stack.back();
    m_styles.insert(m_styleNumber, StyleDef {s.character, m_styleCharacterSet, s.paragraph});
}

// Checks the picture by decoding it, keeps its original bytes under a name and adds an image run
// to the paragraph. Kinds other than PNG and JPEG, empty data and data that does not decode leave
// no trace in the text.
void Parser::finishPicture()
{
    Picture picture = std::exchange(m_picture, Picture());
    if ((picture.kind != Picture::Png && picture.kind != Picture::Jpeg) || picture.data.isEmpty())
        return;
    QImage image;
    if (!image.loadFromData(picture.data, picture.kind == Picture::Png ? "PNG" : "JPEG"))
        return;
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(picture.data, QCryptographicHash::Md5).toHex());
    const QString name = QStringLiteral("rtfimage://%1.%2").arg(hash, picture.kind == Picture::Png ? "png" : "jpg");
    images.insert(name, picture.data);
    // The wanted size in twips comes first, the picture's own pixel size second. The percentages
    // then apply to either: 200 pixels at a scale of 50 become 100.
    double width = picture.goalWidth > 0 ? picture.goalWidth / kTwipsPerPixel : image.width();
    double height = picture.goalHeight > 0 ? picture.goalHeight / kTwipsPerPixel : image.height();
    width = width * picture.scaleX / 100.0;
    height = height * picture.scaleY / 100.0;
    State &s = m_stack.back();
    if (s.character.hidden)
        return;
    QTextImageFormat format;
    // The picture group copied the formats of the text around it, so the picture keeps, for
    // example, a raised position.
    format.merge(charFormat(s.character));
    format.setName(name);
    format.setWidth(width);
    format.setHeight(height);
    m_para.runs.push_back(Run {QString(QChar::ObjectReplacementCharacter), format, true});
}

// Builds the parsed text into a document at a cursor.
class Builder {
public:
    Builder(QTextCursor &cursor, bool wholeDocument)
        : m_cursor(cursor)
        , m_whole(wholeDocument)
    {
    }

    void build(Parser &parser);

private:
    void insertRuns(QTextCursor &cursor, const Para &para);
    void insertTable(const Table &table);

    QTextCursor &m_cursor;
    // True when the RTF makes up the whole document and sets its paragraph formats to the end;
    // false when it goes into a paragraph that has a format of its own.
    bool m_whole;
};

void Builder::insertRuns(QTextCursor &cursor, const Para &para)
{
    for (const Run &run : para.runs) {
        if (run.image)
            cursor.insertImage(run.format.toImageFormat());
        else
            cursor.insertText(run.text, run.format);
    }
}

// Writes the items in order at the cursor. The paragraph under the cursor is filled and formatted
// first, and a new one is then opened for what follows, so there is one more paragraph than marks
// until the end.
void Builder::build(Parser &parser)
{
    QTextDocument *document = m_cursor.document();
    // The pictures are registered before the text that refers to them by name, so they can be
    // found once the text is laid out.
    for (auto it = parser.images.constBegin(); it != parser.images.constEnd(); ++it)
        document->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());

    m_cursor.removeSelectedText();
    // The paragraph the cursor is in keeps its own format for the text after the insertion point.
    const QTextBlockFormat targetFormat = m_cursor.blockFormat();
    const QTextCharFormat targetCharFormat = m_cursor.blockCharFormat();
    bool endedWithMark = false;
    for (size_t i = 0; i < parser.items.size(); ++i) {
        const Item &item = parser.items[i];
        if (const Para *para = std::get_if<Para>(&item)) {
            insertRuns(m_cursor, *para);
            // Set after the runs, on the block they went into. In an insertion the first paragraph
            // therefore also gives its format to the text before the cursor.
            m_cursor.setBlockFormat(para->format);
            if (para->runs.empty() || m_whole)
                m_cursor.setBlockCharFormat(para->markFormat);
            // A table ends the paragraph before it.
            if (i + 1 < parser.items.size() && std::holds_alternative<Table>(parser.items[i + 1]))
                continue;
            // Opens the paragraph for the next item. For an insertion of "A\par B" at x|y this
            // gives "xA" and then "By", the second with the format that the target paragraph had.
            m_cursor.insertBlock(
                m_whole ? QTextBlockFormat() : targetFormat, m_whole ? para->markFormat : targetCharFormat);
            endedWithMark = true;
        } else {
            insertTable(std::get<Table>(item));
            endedWithMark = false;
        }
    }
    const Para &trailing = parser.trailing;
    if (!trailing.runs.empty()) {
        insertRuns(m_cursor, trailing);
        if (m_whole) {
            m_cursor.setBlockFormat(trailing.format);
            m_cursor.setBlockCharFormat(trailing.markFormat);
        }
    } else if (m_whole && endedWithMark) {
        // The last paragraph mark closes the last paragraph: no empty paragraph after it.
        m_cursor.deletePreviousChar();
    }
}

// Fits the rows, which may each have their own cell edges, onto one grid. The edges of all rows
// become columns, each cell covers the columns up to its right edge, and the merges are made once
// the cells are filled.
void Builder::insertTable(const Table &table)
{
    // Column edges: every cell edge of every row.
    std::vector<Row> rows = table.rows;
    std::vector<int> edges;
    for (Row &row : rows) {
        // A cell without a definition gets one 1440 twips, or one inch, wide, after the last edge
        // or the left side of the row.
        while (row.defs.size() < row.cells.size()) {
            CellDef def;
            def.right = (row.defs.empty() ? row.left : row.defs.back().right) + 1440;
            row.defs.push_back(def);
        }
        int previous = row.left;
        for (CellDef &def : row.defs) {
            // Edges must rise within a row: one at or left of the edge before it moves to 1 twip
            // after it, so no cell has a width of zero or less.
            def.right = std::max(def.right, previous + 1);
            previous = def.right;
        }
        // A cell merged into its left neighbour widens it.
        for (size_t i = row.defs.size(); i-- > 1;) {
            // Going from right to left carries the edge through a chain: with edges 1000, 2000 and
            // 3000 and the last two merged, the second cell gets 3000 and then the first does. The
            // merged cells are removed with their contents.
            if (row.defs[i].mergedLeft) {
                row.defs[i - 1].right = row.defs[i].right;
                row.defs.erase(row.defs.begin() + i);
                if (i < row.cells.size())
                    row.cells.erase(row.cells.begin() + i);
            }
        }
        // Definitions without text get empty cells. From here on cells and definitions are equal
        // in number and share their index.
        while (row.cells.size() < row.defs.size())
            row.cells.emplace_back();
        for (size_t i = 0; i < row.cells.size(); ++i)
            edges.push_back(row.defs[i].right);
    }
    std::sort(edges.begin(), edges.end());
    std::vector<int> columns;
    for (int edge : edges) {
        // Edges at most 8 twips apart are one column, which moves to the larger edge. The next
        // edge is compared with that: 2000, 2006 and 2012 all end up in one column at 2012.
        if (columns.empty() || edge - columns.back() > 8)
            columns.push_back(edge);
        else
            columns.back() = std::max(columns.back(), edge);
    }
    if (columns.size() > size_t(kMaxTableColumns))
        columns.resize(kMaxTableColumns);
    // Comes before insertTable, as there is no table to make without a row or a column.
    if (columns.empty() || rows.empty())
        return;
    const int left = rows.front().left;
    auto columnOf = [&](int edge) {
        // the column whose right edge is nearest
        size_t best = 0;
        // Between two equally near columns the left one stays, because only a smaller distance
        // replaces it.
        for (size_t c = 0; c < columns.size(); ++c) {
            if (std::abs(columns[c] - edge) < std::abs(columns[best] - edge))
                best = c;
        }
        return int(best);
    };

    QTextTableFormat format;
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setBorderCollapse(true);
    // Padding, alignment and left edge hold for the whole table, so those of the first row are
    // used.
    format.setCellPadding(rows.front().gap / kTwipsPerPixel);
    if (rows.front().alignment == 1)
        format.setAlignment(Qt::AlignHCenter);
    else if (rows.front().alignment == 2)
        format.setAlignment(Qt::AlignRight);
    QList<QTextLength> widths;
    int previous = left;
    for (int edge : columns) {
        // The edges are positions, so each width is the distance from the edge before: with the
        // left side at 0, edges 1440 and 4320 give 1440 and 2880 twips.
        widths.append(QTextLength(QTextLength::FixedLength, std::max(1, edge - previous) / kTwipsPerPixel));
        previous = edge;
    }
    format.setColumnWidthConstraints(widths);

    QTextTable *qtable = m_cursor.insertTable(int(rows.size()), int(columns.size()), format);
    struct Merge {
        int row, column, rows, columns;
    };
    // Merging waits until all rows are filled, because the loop addresses cells by their place in
    // the unmerged grid.
    std::vector<Merge> merges;
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row &row = rows[r];
        int nextColumn = 0;
        size_t placed = 0;
        int lastFirst = 0;
        for (size_t i = 0; i < row.cells.size() && nextColumn < int(columns.size()); ++i) {
            placed = i + 1;
            const CellDef &def = row.defs[i];
            // With column edges 1000, 2000 and 3000, a row with cells ending at 2000 and 3000 puts
            // the first over columns 0 and 1 and the second in column 2. The maximum gives each
            // cell at least one column, even when two edges fall into the same one.
            const int last = std::max(columnOf(def.right), nextColumn);
            const int first = nextColumn;
            lastFirst = first;
            nextColumn = last + 1;
            QTextTableCell cell = qtable->cellAt(int(r), first);
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            const std::array<int, 4> &b = def.border;
            cellFormat.setTopBorder(b[0] / kTwipsPerPixel);
            cellFormat.setLeftBorder(b[1] / kTwipsPerPixel);
            cellFormat.setBottomBorder(b[2] / kTwipsPerPixel);
            cellFormat.setRightBorder(b[3] / kTwipsPerPixel);
            for (int side = 0; side < 4; ++side) {
                const auto style
                    = b[side] > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None;
                const QBrush brush(Qt::black);
                switch (side) {
                case 0:
                    cellFormat.setTopBorderStyle(style), cellFormat.setTopBorderBrush(brush);
                    break;
                case 1:
                    cellFormat.setLeftBorderStyle(style), cellFormat.setLeftBorderBrush(brush);
                    break;
                case 2:
                    cellFormat.setBottomBorderStyle(style), cellFormat.setBottomBorderBrush(brush);
                    break;
                default:
                    cellFormat.setRightBorderStyle(style), cellFormat.setRightBorderBrush(brush);
                    break;
                }
            }
            if (def.background.isValid())
                cellFormat.setBackground(def.background);
            cell.setFormat(cellFormat);
            // The text of a cell that continues the one above is left out, so it does not appear
            // in the merged cell.
            if (def.verticalMerge != 2) {
                QTextCursor cellCursor = cell.firstCursorPosition();
                const std::vector<Para> &paras = row.cells[i].paras;
                for (size_t p = 0; p < paras.size(); ++p) {
                    // A new cell already has one paragraph. The first is written into that one,
                    // and only the others are inserted.
                    if (p > 0)
                        cellCursor.insertBlock(paras[p].format, paras[p].markFormat);
                    else
                        cellCursor.setBlockFormat(paras[p].format);
                    if (paras[p].runs.empty())
                        cellCursor.setBlockCharFormat(paras[p].markFormat);
                    insertRuns(cellCursor, paras[p]);
                }
            }
            if (def.verticalMerge == 1) {
                int span = 1;
                // Counts the rows below that have a continuing cell starting in the same column,
                // and stops at the first that has none.
                for (size_t below = r + 1; below < rows.size(); ++below) {
                    bool continues = false;
                    const Row &next = rows[below];
                    int column = 0;
                    for (size_t j = 0; j < next.defs.size() && j < next.cells.size(); ++j) {
                        // The same calculation as for placing the cells above. The two must stay
                        // alike, or the merge would cover the wrong columns.
                        const int lastColumn = std::max(columnOf(next.defs[j].right), column);
                        if (column == first && next.defs[j].verticalMerge == 2)
                            continues = true;
                        column = lastColumn + 1;
                    }
                    if (!continues)
                        break;
                    ++span;
                }
                merges.push_back({int(r), first, span, last - first + 1});
            } else if (def.verticalMerge == 0 && last > first) {
                // A plain cell over several grid columns needs a merge within its row. A
                // continuing cell gets none here: the cell that begins the merge covers it.
                merges.push_back({int(r), first, 1, last - first + 1});
            }
        }
        // Cells beyond the last column join the last cell.
        for (size_t i = placed; i < row.cells.size(); ++i) {
            // When the columns ran out before the cells, the text left over goes to the end of the
            // last cell placed, as paragraphs of its own.
            QTextCursor cellCursor = qtable->cellAt(int(r), lastFirst).lastCursorPosition();
            for (const Para &para : row.cells[i].paras) {
                cellCursor.insertBlock(para.format, para.markFormat);
                insertRuns(cellCursor, para);
            }
        }
    }
    // Merges that would overlap an earlier one are dropped.
    std::vector<std::vector<bool>> taken(rows.size(), std::vector<bool>(columns.size(), false));
    // The list runs by row and then by column, so of two overlapping merges the upper one, or in
    // the same row the left one, is kept. Positions count as taken only once a merge is accepted.
    for (const Merge &m : merges) {
        bool free = true;
        for (int r = m.row; r < m.row + m.rows && free; ++r)
            for (int c = m.column; c < m.column + m.columns && free; ++c)
                free = !taken[r][c];
        if (!free)
            continue;
        for (int r = m.row; r < m.row + m.rows; ++r)
            for (int c = m.column; c < m.column + m.columns; ++c)
                taken[r][c] = true;
        qtable->mergeCells(m.row, m.column, m.rows, m.columns);
    }
    // Moves the cursor out of the last cell to the paragraph after the table, where the next item
    // goes.
    m_cursor.setPosition(qtable->lastPosition() + 1);
}

// Tries UTF-8 first, which also fits plain ASCII. If that fails, Latin-1 turns each byte into the
// character of the same value, so the parser can get the bytes back and decode them by the code
// page of their font. rawBytes tells it which of the two it has.
QString decodeBytes(const QByteArray &data, bool &rawBytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError()) {
        rawBytes = false;
        return text;
    }
    rawBytes = true;
    return QString::fromLatin1(data);
}

// Parses completely before the cursor is used, so the document changes only with a finished
// result. page may be null.
void run(QStringView rtf, bool rawBytes, QTextCursor &cursor, bool wholeDocument, RtfPageSetup *page)
{
    if (!RtfReader::isRtf(rtf))
        throw RtfError(QStringLiteral("Il testo non è in formato RTF."));
    Parser parser(rtf, rawBytes);
    parser.parse();
    if (page)
        *page = parser.page;
    // Groups the changes, so that an insertion can be undone in one step.
    cursor.beginEditBlock();
    Builder(cursor, wholeDocument).build(parser);
    cursor.endEditBlock();
}

void readDocument(QStringView rtf, bool rawBytes, QTextDocument &document, RtfPageSetup *page)
{
    // Tested here as well as in run, because the document is cleared before run is called: a text
    // that is not RTF then leaves the old contents in place.
    if (!RtfReader::isRtf(rtf))
        throw RtfError(QStringLiteral("Il testo non è in formato RTF."));
    const bool undo = document.isUndoRedoEnabled();
    // Reading a document is not something to undo, so no undo steps are recorded meanwhile. The
    // earlier setting is put back at the end.
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    run(rtf, rawBytes, cursor, true, page);
    document.setUndoRedoEnabled(undo);
}

} // namespace

// White space before the opening brace is allowed, other text is not.
bool RtfReader::isRtf(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return text.mid(i).startsWith(u"{\\rtf");
}

bool RtfReader::isRtf(const QByteArray &data)
{
    // The start is enough to tell, without converting a large file. The five characters of the
    // opening must lie within these 64 bytes, so at most 59 bytes of white space may come before
    // it.
    return isRtf(QString::fromLatin1(data.left(64)));
}

void RtfReader::read(const QString &rtf, QTextDocument &document, RtfPageSetup *page)
{
    // The text is already made of characters, so one from 0x80 to 0xFF stands for itself and is
    // not decoded again.
    readDocument(rtf, false, document, page);
}

void RtfReader::read(const QByteArray &rtf, QTextDocument &document, RtfPageSetup *page)
{
    bool rawBytes = false;
    const QString text = decodeBytes(rtf, rawBytes);
    readDocument(text, rawBytes, document, page);
}

void RtfReader::insert(const QString &rtf, QTextCursor &cursor, RtfPageSetup *page)
{
    // Not the whole document: the text after the cursor keeps the format of its paragraph.
    run(rtf, false, cursor, false, page);
}

void RtfReader::insert(const QByteArray &rtf, QTextCursor &cursor, RtfPageSetup *page)
{
    bool rawBytes = false;
    // A local string that must live until run returns, since the parser only has a view of it.
    const QString text = decodeBytes(rtf, rawBytes);
    run(text, rawBytes, cursor, false, page);
}
