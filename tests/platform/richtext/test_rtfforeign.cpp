/*
 * Reads RTF as three other writers produce it and checks text, character formats and paragraph
 * formats. The samples are constants passed as bytes, and each test looks up words through the
 * shared helpers. Expected values follow from the control words: font sizes are in half-points, so
 * \fs22 is 11 points; distances are in twips, 15 to a pixel at 96 per inch, so \sb240 is 16
 * pixels. Colour numbers count from 0, and in these samples entry 0 is the empty automatic one.
 */
#include "platform/richtext/documentplaintext.h"
#include "rtftesthelpers.h"
#include "testsupport.h"

namespace {

// What Word writes: font table with panose and alternative names, colour table with an automatic first
// entry, style sheet, list tables, information group, revision ids, fields, bookmarks, pictures with a
// fallback.
const char kWordText[]
    = R"({\rtf1\adeflang1025\ansi\ansicpg1252\uc1\adeff31507\deff0\stshfdbch31505\stshfloch31506\deflang1040\deflangfe1040\themelang1040{\fonttbl{\f0\fbidi \froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;}{\f1\fbidi \fswiss\fcharset0\fprq2{\*\panose 020b0604020202020204}Arial;}
{\flomajor\f31500\fbidi \froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;}{\f39\fbidi \fswiss\fcharset0\fprq2{\*\panose 020f0502020204030204}Calibri{\*\falt Carlito};}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red255\green0\blue0;}{\*\defchp \f31506\fs22\lang1040\langfe1033\langfenp1033 }{\*\defpap \ql \li0\ri0\sa160\sl259\slmult1\widctlpar\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 }
\noqfpromote {\stylesheet{\ql \li0\ri0\sa160\sl259\slmult1\widctlpar\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 \rtlch\fcs1 \af31507\afs22\alang1025 \ltrch\fcs0 \f39\fs22\lang1040\langfe1033\cgrid\langnp1040\langfenp1033 \snext0 \sqformat \spriority0 Normal;}{\s1\ql \li0\ri0\sb240\keepn\widctlpar\outlinelevel0\adjustright\rin0\lin0\itap0 \rtlch\fcs1 \ab\af1\afs32 \ltrch\fcs0 \b\f1\fs32\cf2\lang1040 \sbasedon0 \snext0 heading 1;}{\*\cs10 \additive \ssemihidden Default Paragraph Font;}}
{\*\listtable{\list\listtemplateid-1{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}{\levelnumbers;}\f3\fi-360\li720}{\listname ;}\listid1}}{\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1}}
{\*\rsidtbl \rsid1186395\rsid5248612}{\mmathPr\mmathFont34\mbrkBin0}{\info{\title Perizia}{\author Mario Rossi}{\operator Mario Rossi}{\creatim\yr2023\mo5\dy2\hr10\min11}{\version2}{\edmins1}{\nofpages1}}{\*\xmlnstbl {\xmlns1 http://schemas.microsoft.com/office/word/2003/wordml}}
\paperw11906\paperh16838\margl1134\margr1134\margt1417\margb1134\gutter0\ltrsect \widowctrl\ftnbj\aenddoc{\*\ftnsep \ltrpar \pard\plain \ltrpar\ql \chftnsep \par }
\ltrpar \sectd \ltrsect\linex0\sectdefaultcl\sftnbj {\*\pnseclvl1\pnucrm\pnstart1\pnindent720\pnhang {\pntxta .}}\pard\plain \ltrpar\s1\ql \li0\ri0\sb240\keepn\widctlpar\outlinelevel0\rin0\lin0\itap0\pararsid5248612 \rtlch\fcs1 \ab\af1\afs32\alang1025 \ltrch\fcs0 \b\f1\fs32\cf2\lang1040\langfe1033\cgrid\langnp1040\langfenp1033 {\rtlch\fcs1 \af1 \ltrch\fcs0 \insrsid5248612 Relazione di stima}{\rtlch\fcs1 \af1 \ltrch\fcs0 \insrsid5248612 \par }\pard\plain \ltrpar\qj \li0\ri0\sa160\sl259\slmult1\widctlpar\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 \rtlch\fcs1 \af31507\afs22\alang1025 \ltrch\fcs0 \f39\fs22\lang1040\langfe1033\cgrid\langnp1040\langfenp1033 {\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid5248612 L\rquote immobile \'e8 sito in }{\rtlch\fcs1 \ab\af31507 \ltrch\fcs0 \b\insrsid5248612 via Roma}{\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid5248612 , vedi {\*\bkmkstart sito}{\*\bkmkend sito}}{\field{\*\fldinst {\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid5248612  HYPERLINK "http://example.org" }}{\fldrslt {\rtlch\fcs1 \af31507 \ltrch\fcs0 \cf3\ul\insrsid5248612 il sito}}}{\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid5248612 .}{\*\shppict{\pict{\*\picprop\shplid1025}\picscalex100\picscaley100\piccropl0\piccropr0\piccropt0\piccropb0\picw10\pich10\picwgoal6\pichgoal6\pngblip\bliptag1{\*\blipuid 0123}
}}{\nonshppict{\pict\picscalex100\picw10\pich10\wmetafile8\bliptag1 0100090000}}{\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid5248612 \par }}
)";

// What LibreOffice writes: style sheet whose styles the text relies on, "\*" destinations of its own.
const char kLibreOfficeText[] = R"({\rtf1\ansi\deff3\adeflang1025
{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;}{\f1\froman\fprq2\fcharset2 Symbol;}{\f2\fswiss\fprq2\fcharset0 Arial;}{\f3\froman\fprq2\fcharset0 Liberation Serif{\*\falt Times New Roman};}{\f4\fswiss\fprq2\fcharset0 Liberation Sans{\*\falt Arial};}{\f5\fnil\fprq2\fcharset0 Noto Sans CJK SC;}}
{\colortbl;\red0\green0\blue0;\red128\green128\blue128;\red201\green33\blue30;}
{\stylesheet{\s0\snext0\hich\af5\dbch\af6\langfe2052\dbch\af7\afs24\alang1081\loch\f3\hich\af3\fs24\lang1040 Normal;}
{\s15\sbasedon0\snext16\ql\widctlpar\sb240\sa120\keepn\ltrpar\hich\af5\dbch\af6\afs28\loch\f4\hich\af4\fs28 Heading;}
{\s16\sbasedon0\snext16\sl276\slmult1\ql\widctlpar\sb0\sa140\ltrpar\hich\af5\dbch\af6\loch\f3\fs24 Text Body;}
{\s1\sbasedon15\snext16\ql\widctlpar\sb240\sa120\keepn\ltrpar\b\hich\af5\dbch\af6\afs36\ab\loch\f4\hich\af4\fs36 Heading 1;}
}{\*\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}{\info{\creatim\yr2023\mo10\dy3\hr9\min5}{\revtim\yr2023\mo10\dy3\hr9\min6}{\printim\yr0\mo0\dy0\hr0\min0}}{\*\userprops}\deftab709
\hyphauto1\viewscale100\formshade\paperh16838\paperw11906\margl1134\margr1134\margt1134\margb1134\sectd\sbknone\pgndec\sftnnar\saftnnrlc\sectunlocked1\pgwsxn11906\pghsxn16838\marglsxn1134\margrsxn1134\margtsxn1134\margbsxn1134\ftnbj\ftnstart1\ftnrstcont\ftnnar\aenddoc\aftnrstcont\aftnstart1\aftnnrlc
{\*\ftnsep\chftnsep}\pgndec\pard\plain \s1\ql\widctlpar\sb240\sa120\keepn\ltrpar\b\hich\af5\dbch\af6\afs36\ab\loch\f4\hich\af4\fs36\outlinelevel0{\loch
Descrizione}
\par \pard\plain \s16\sl276\slmult1\qj\widctlpar\sb0\sa140\ltrpar\hich\af5\dbch\af6\loch\f3\fs24{\loch
Appartamento al piano }{\b\loch
secondo}{\loch
, }{\cf3\loch
superficie 95 m}{\super\cf3\loch
2}{\loch
.}
\par \pard\plain \s16\sl276\slmult1\ql\widctlpar\sb0\sa140\ltrpar\hich\af5\dbch\af6\loch\f3\fs24\rtlch \ltrch\loch
}
)";

// What the older rich-edit controls write.
const char kRichEditText[] = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                             "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
                             "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                             "\\viewkind4\\uc1\\pard\\lang1040\\f0\\fs20 Perch\\'e9 \\cf1 cos\\'ec\\cf0\\par\r\n"
                             "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
                             "\\fi-720\\li720 voce\\par\r\n"
                             "}\r\n";

TEST(RtfForeign, ReadsWhatWordWrites)
{
    const auto document = readRtf(QByteArray(kWordText));
    // Only the visible text remains: font and style tables, document information, bookmarks and
    // the footnote separator leave nothing, the field gives its result but not its instruction,
    // and the picture adds no character. \rquote becomes ’ and \'e8 becomes è by code page 1252.
    // The last \par ends its paragraph without adding an empty line.
    EXPECT_EQ(documentPlainText(*document),
        QString::fromUtf8("Relazione di stima\r\nL’immobile è sito in via Roma, vedi il sito."));
    const QTextCharFormat title = formatOf(*document, "Relazione");
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    // Half of \fs32; the \afs32 before it belongs to the right-to-left variant that \rtlch opens.
    EXPECT_DOUBLE_EQ(title.fontPointSize(), 16.0);
    EXPECT_EQ(title.fontFamilies().toStringList(), QStringList {"Arial"});
    // \cf2: entry 0 is automatic and 1 is black, so 2 is blue.
    EXPECT_EQ(title.foreground().color(), QColor(0, 0, 255));
    EXPECT_DOUBLE_EQ(blockFormatOf(*document, "Relazione").topMargin(), 16.0);

    const QTextCharFormat body = formatOf(*document, "immobile");
    // \f39 names Calibri; the alternative Carlito, given in a nested \falt group, must not get
    // into the name.
    EXPECT_EQ(body.fontFamilies().toStringList(), QStringList {"Calibri"});
    EXPECT_DOUBLE_EQ(body.fontPointSize(), 11.0);
    // The heading's \b was set outside the braces of its runs, so only the \plain before this
    // paragraph ends it.
    EXPECT_EQ(body.fontWeight(), QFont::Normal);
    // Here \b stands inside the braces of the run and ends with them.
    EXPECT_EQ(formatOf(*document, "via Roma").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(*document, "il sito").fontUnderline());
    EXPECT_EQ(formatOf(*document, "il sito").foreground().color(), QColor(255, 0, 0));
    const QTextBlockFormat paragraph = blockFormatOf(*document, "immobile");
    EXPECT_EQ(paragraph.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_EQ(paragraph.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    // \sl259 with \slmult1 counts in 240ths of a single line: 259 / 240 = 1.079, or 107.9 percent.
    EXPECT_NEAR(paragraph.lineHeight(), 107.9, 0.1);
}

TEST(RtfForeign, ReadsWhatLibreOfficeWrites)
{
    const auto document = readRtf(QByteArray(kLibreOfficeText));
    // Line breaks in the RTF source aren't text: the break after \loch only ends the control word,
    // so Descrizione on the next line follows without a space. The empty paragraph at the end adds
    // nothing either.
    EXPECT_EQ(documentPlainText(*document),
        QStringLiteral("Descrizione\r\nAppartamento al piano secondo, superficie 95 m2."));
    const QTextCharFormat heading = formatOf(*document, "Descrizione");
    EXPECT_EQ(heading.fontWeight(), QFont::Bold);
    // \b, \f4 and \fs36 stand in the paragraph itself beside \s1, and 36 half-points make 18.
    EXPECT_DOUBLE_EQ(heading.fontPointSize(), 18.0);
    // \hich\af5 and \dbch\af6 choose fonts for other classes of characters; the one for this text
    // is \f4 after \loch.
    EXPECT_EQ(heading.fontFamilies().toStringList(), QStringList {"Liberation Sans"});
    EXPECT_EQ(formatOf(*document, "Appartamento").fontFamilies().toStringList(), QStringList {"Liberation Serif"});
    EXPECT_EQ(formatOf(*document, "secondo").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(*document, "superficie").foreground().color(), QColor(201, 33, 30));
    // formatOf() looks at the first character found, so this tests the raised 2; the full stop
    // after it is in a plain run.
    EXPECT_EQ(formatOf(*document, "2.").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(blockFormatOf(*document, "Appartamento").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    // \sa140 divided by 15 gives 9.33 pixels, and the fraction has to be kept.
    EXPECT_DOUBLE_EQ(blockFormatOf(*document, "Appartamento").bottomMargin(), 140 / 15.0);
}

TEST(RtfForeign, ReadsWhatTheRichEditControlsWrite)
{
    const auto document = readRtf(QByteArray(kRichEditText));
    // The bullet and tab come from the \pntext group and stay as ordinary text, while the \*\pn
    // group that describes the numbering is skipped. The space after \li720 only ends the control
    // word, so voce follows the tab directly. \'e9 and \'ec are é and ì in code page 1252.
    EXPECT_EQ(documentPlainText(*document), QString::fromUtf8("Perché così\r\n·\tvoce"));
    // The searched text stops before the accented letter, so the literal stays plain ASCII.
    EXPECT_EQ(formatOf(*document, "cos").foreground().color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(formatOf(*document, "Perch").fontPointSize(), 10.0);
    // \li720 is 48 pixels. It comes after the bullet but before \par, so it holds for the whole
    // paragraph, bullet included.
    EXPECT_DOUBLE_EQ(blockFormatOf(*document, "voce").leftMargin(), 48.0);
    // \fi-720 pulls the first line back by the same 48, so the bullet starts at 0 and later lines
    // at 48.
    EXPECT_DOUBLE_EQ(blockFormatOf(*document, "voce").textIndent(), -48.0);
}

} // namespace
