// The RTF tokenizer and document builder behind RtfReader.h; internal.
#pragma once

#include "richtext/RtfReader.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextFormat>
#include <QTextListFormat>
#include <QTextOption>
#include <map>
#include <vector>

class QImage;
class QImageReader;

namespace richtext::detail {

// Deeper groups still count for brace matching but share the innermost kept state, so a
// hostile file cannot make us allocate one state per brace.
constexpr int kMaxKeptDepth = 400;
constexpr int kMaxPictureTwips = 31680; // 22 inches
// A frame for a picture we cannot draw is drawn this large at most and scaled to its size.
constexpr int kMaxPlaceholderPixels = 400;
// Decoded pictures and frames of one document together; later pictures are shown as a frame.
constexpr qint64 kMaxDocumentImageBytes = qint64(32) << 20;
// A picture with more pixels than this is not decoded at all (its decoding alone would take seconds).
constexpr qint64 kMaxDecodedPixels = qint64(64) << 20;
// Distinct font families a document's text may use; later ones show in its default font. Every
// family costs a font lookup when the text is shown, and the font cache's upkeep grows with
// their number, so tens of thousands would take minutes.
constexpr int kMaxFamiliesUsed = 256;
// Entries of the font, colour and list tables kept; each costs many times the bytes it is
// written in, and no real document comes near.
constexpr int kMaxTableEntries = 65536;

enum class Dest : quint8 {
    Body,
    Skip,
    FontTable,
    ColorTable,
    Pict,
    FieldInst,
    ListTable,
    ListOverride,
    PnDef,
    Shape,    // a drawing shape: only its picture property is read
    ShapeName // the name of one of its properties
};

enum Owns : quint8 { OwnsPict = 1, OwnsField = 2, OwnsFieldInst = 4, OwnsFontEntry = 8 };

enum ListKind : quint8 { NoList, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

struct CharProps {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    qint8 vert = 0; // 1 superscript, 2 subscript
    int font = -1;  // -1: the document's default font
    int halfPoints = 0;
    int color = 0;
    int highlight = 0;
    QString link;
    bool operator==(const CharProps&) const = default;
};

struct ParaProps {
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slMult = false;
    quint8 align = 0; // 0 left, 1 centre, 2 right, 3 justify
    quint8 list = NoList;
    bool pageBreakBefore = false;
    QList<QTextOption::Tab> tabs;
};

struct GroupState {
    Dest dest = Dest::Body;
    quint8 owns = 0;
    int uc = 1;
    CharProps chr;
    ParaProps para;
};

struct FontEntry {
    QString name;
    int codepage = 0; // 0: the document's
};

struct PictState {
    QString kind;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    QByteArray data;
    int nibble = -1;
};

struct Field {
    QString inst;
    QString href;
};

enum Kw : int {
    KwNone,
    // destinations
    KwFonttbl,
    KwColortbl,
    KwPict,
    KwFldinst,
    KwFldrslt,
    KwField,
    KwShppict,
    KwNonshppict,
    KwShprslt,
    KwObject,
    KwResult,
    KwListtable,
    KwListoverridetable,
    KwPn,
    KwSkipDest,
    KwShpinst,
    KwSn,
    KwSv,
    // document
    KwRtf,
    KwAnsi,
    KwMac,
    KwPc,
    KwPca,
    KwAnsicpg,
    KwDeff,
    KwUc,
    KwU,
    KwBin,
    // font and colour tables, pictures
    KwF,
    KwFcharset,
    KwCpg,
    KwRed,
    KwGreen,
    KwBlue,
    KwPngblip,
    KwJpegblip,
    KwEmfblip,
    KwWmetafile,
    KwMacpict,
    KwDibitmap,
    KwWbitmap,
    KwPicw,
    KwPich,
    KwPicwgoal,
    KwPichgoal,
    KwPicscalex,
    KwPicscaley,
    KwList,
    KwListid,
    KwLevelnfc,
    KwLs,
    // characters
    KwPlain,
    KwB,
    KwI,
    KwUl,
    KwUlnone,
    KwStrike,
    KwFs,
    KwCf,
    KwHighlight,
    KwSuper,
    KwSub,
    KwNosupersub,
    KwV,
    // paragraphs
    KwPard,
    KwLi,
    KwRi,
    KwFi,
    KwSb,
    KwSa,
    KwSl,
    KwSlmult,
    KwQl,
    KwQc,
    KwQr,
    KwQj,
    KwTx,
    KwTb,
    KwTqr,
    KwTqc,
    KwTqdec,
    KwPagebb,
    KwPnlvlblt,
    KwPnlvlbody,
    KwPndec,
    KwPnlcltr,
    KwPnucltr,
    KwPnlcrm,
    KwPnucrm,
    // special characters and breaks
    KwPar,
    KwLine,
    KwTab,
    KwPage,
    KwCell,
    KwRow,
    KwLquote,
    KwRquote,
    KwLdblquote,
    KwRdblquote,
    KwBullet,
    KwEmdash,
    KwEndash,
    KwEmspace,
    KwEnspace,
    KwQmspace,
    KwZwj,
    KwZwnj,
};

// Symbol fonts: their bullet byte shows as a bullet whatever font stands in for them.
constexpr int kSymbolCodepage = 42;

const QHash<QByteArray, int>& keywords();
int codepageOfCharset(int charset);
QByteArray codecName(int codepage);
QTextListFormat::Style listStyle(quint8 kind);
quint8 listKindOfNfc(int nfc);
inline bool isLetter(uchar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isDigit(uchar c) {
    return c >= '0' && c <= '9';
}
inline int hexValue(uchar c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
// Target of a HYPERLINK field instruction; empty for other fields.
QString hyperlinkTarget(const QString& instruction);

class Parser {
public:
    Parser(const QByteArray& data, QTextCursor& cursor, bool insertMode);

    RtfReadResult run();

private:
    GroupState& top() { return m_stack.back(); }

    void pushGroup();

    void popGroup();

    void readControl();

    // Bytes of \binN: kept for a picture, skipped anywhere else.
    void binary(int n);

    bool skipOneChar();

    void readText();

    void controlSymbol(uchar c);

    void setDest(Dest d) { top().dest = d; }

    void controlWord(int kw, bool hasParam, int param, bool star);

    static int clampTwips(int v) { return std::clamp(v, -31680, 31680); }

    void unicode(int n);

    void fontTableWord(int kw, int param);

    static void keepListKind(std::map<int, quint8>& kinds, int id, quint8 kind);

    void storeFontName();

    void pictWord(int kw, int param);

    void finishPicture();
    // The picture decoded at no more than the size it is shown at, or null when it cannot be
    // read or is beyond what the document may hold.
    QImage decodePicture(QImageReader& reader, QSize stored, QSize shownPixels, bool* refused);
    // The resource name of a frame of this size, one image per size.
    QString frameImage(QSize shownPixels);

    // Text of the current destination.
    void text(QStringView s);

    void textByte(uchar b);

    // A high surrogate not followed by its low half becomes U+FFFD.
    void replaceLoneHalf();

    void emitPendingCells();

    int fontCodepage(int font) const;

    QString decode(const QByteArray& bytes, int cp);

    void decodePending();

    void flush();

    QTextCharFormat charFormat(const CharProps& c);

    void endParagraph(bool pageBreakAfter);

    void applyBlock();

    const uchar* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    QTextCursor& m_cursor;
    QTextDocument* m_doc;
    bool m_insertMode;
    RtfReadResult m_result;
    qint64 m_imageBytes = 0;               // held by the pictures and frames read so far
    QHash<quint64, QString> m_frameImages; // frame size -> resource name

    std::vector<GroupState> m_stack;
    int m_depth = 0;
    int m_overflow = 0;
    bool m_star = false;
    int m_ucSkip = 0;

    int m_codepage = 1252;
    int m_deff = 0;
    std::map<int, FontEntry> m_fonts;
    QSet<QString> m_familiesUsed;
    int m_curFont = INT_MIN;
    QString m_fontName;
    QList<QColor> m_colors;
    bool m_colorHasValue = false;
    int m_r = 0, m_g = 0, m_b = 0;
    std::map<int, QStringDecoder> m_decoders;

    std::map<int, quint8> m_listKinds; // \listid -> kind
    std::map<int, quint8> m_lsKinds;   // \ls -> kind
    int m_curListId = 0;
    int m_curListNfc = -1;
    size_t m_pnTarget = 0;

    std::vector<Field> m_fields;
    PictState m_pict;
    QString m_shapeProperty;
    bool m_shapeHasPicture = false; // the shape's result group repeats it then
    char16_t m_highSurrogate = 0;   // waits for the low half of a pair
    QTextOption::TabType m_tabType = QTextOption::LeftTab;

    QString m_run;
    QByteArray m_pending;
    CharProps m_runProps;
    // Runs switch between a handful of formats; building one each time is the costly part.
    std::vector<std::pair<CharProps, QTextCharFormat>> m_formatCache;
    int m_pendingCells = 0;
    bool m_nextPageBreak = false;
    bool m_lastApplied = false;
};

} // namespace richtext::detail
