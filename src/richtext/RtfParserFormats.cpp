/*
 * Turns RTF control words into parser state, and that state into Qt text, block and list formats.
 * Each word passes through controlWord(), which lets it redirect the current group to another
 * destination, or hands it to the handling of the destination the group already has, or, in body
 * text, changes the group's properties and emits text. charFormat() and applyBlock() read those
 * properties back when formats are needed. Fonts, colours and list kinds are looked up in tables
 * filled earlier from the same stream, so a table has to come before the text that refers to it.
 */
#include "richtext/RtfParser.h"

#include "richtext/RtfCommon.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <algorithm>
#include <climits>

namespace richtext::detail {

// Works in three stages: words that change the destination, then the words of the special
// destinations, then body words. An early return means the word is used up; only Dest::Body
// reaches the last switch. Changes go to the state on top of the stack, except that list kinds
// from \pn go to the group around it.
void Parser::controlWord(int kw, bool hasParam, int param, bool star) {
    GroupState& s = top();
    const Dest dest = s.dest;
    // A switch word without a number turns its property on: \b and \b1 give bold, \b0 ends it.
    const bool on = !hasParam || param != 0;

    // Destinations change the group they start; inside a skipped group nothing counts.
    if (dest == Dest::Skip)
        return;
    // Only body text and pictures may open these destinations. Inside a font table, for instance,
    // the same words are left to the table's own handling, so stray nesting cannot redirect it.
    if (dest == Dest::Body || dest == Dest::Pict) {
        switch (kw) {
        case KwFonttbl:
            setDest(Dest::FontTable);
            return;
        case KwColortbl:
            setDest(Dest::ColorTable);
            // The flag turns true only with a \red, \green or \blue word, which tells an entry
            // without components from explicit black, where all three values are 0 as well.
            m_colorHasValue = false;
            m_r = m_g = m_b = 0;
            return;
        case KwPict:
            flush();
            setDest(Dest::Pict);
            s.owns |= OwnsPict;
            m_pict = PictState{};
            return;
        case KwField:
            s.owns |= OwnsField;
            m_fields.push_back(Field{});
            return;
        case KwFldinst:
            setDest(Dest::FieldInst);
            s.owns |= OwnsFieldInst;
            // An instruction outside a \field group still needs a Field to work on. It is created
            // here and marked as owned by this same group.
            if (m_fields.empty()) {
                m_fields.push_back(Field{});
                s.owns |= OwnsField;
            }
            return;
        case KwFldrslt:
            setDest(Dest::Body);
            // The link is copied into the result group's character state, so the address has to be
            // known by now: a \fldrslt that comes before its \fldinst gets none from this field.
            if (!m_fields.empty() && !m_fields.back().href.isEmpty())
                s.chr.link = m_fields.back().href;
            return;
        case KwShpinst:
            setDest(Dest::Shape);
            m_shapeHasPicture = false;
            return;
        case KwShprslt:
            // \shprslt repeats the shape for readers that cannot use \shpinst. If the picture was
            // already taken from there, the repeat is skipped, or it would appear twice. The flag
            // is then cleared for the next shape.
            setDest(m_shapeHasPicture ? Dest::Skip : Dest::Body);
            m_shapeHasPicture = false;
            return;
        // These wrappers are read as ordinary body text. Returning here also keeps the starred
        // form {\*\shppict ...} away from the test for unknown destinations below.
        case KwShppict:
        case KwObject:
        case KwResult:
            setDest(Dest::Body);
            return;
        case KwNonshppict:
        case KwSkipDest:
            setDest(Dest::Skip);
            return;
        case KwListtable:
            setDest(Dest::ListTable);
            return;
        case KwListoverridetable:
            setDest(Dest::ListOverride);
            return;
        case KwPn:
            setDest(Dest::PnDef);
            // What \pn defines belongs to the paragraph outside its group, whose own state is gone
            // after the closing brace. With four states on the stack the \pn group has index 3 and
            // the target is 2; with a single state the target stays 0.
            m_pnTarget = std::max<int>(0, int(m_stack.size()) - 2);
            return;
        default:
            break;
        }
        if (star) {
            // An ignorable destination we do not know.
            setDest(Dest::Skip);
            return;
        }
    } else if (star) {
        // Within the tables, shapes and field instructions a star skips the group whatever word
        // follows, even one that has a case above.
        setDest(Dest::Skip);
        return;
    } else if (dest == Dest::Shape) {
        // {\sp{\sn pib}{\sv {\pict ...}}} holds the shape's picture; the other properties are left out.
        if (kw == KwSn) {
            // The name is gathered afresh for each property, because the \sv that follows is
            // judged by it: only after "pib" is the value read as body, where its \pict is
            // recognised.
            setDest(Dest::ShapeName);
            m_shapeProperty.clear();
        } else if (kw == KwSv && m_shapeProperty == u"pib") {
            setDest(Dest::Body);
            m_shapeHasPicture = true;
        } else if (kw == KwSv) {
            setDest(Dest::Skip);
        }
        return;
    }

    switch (dest) {
    case Dest::FontTable:
        fontTableWord(kw, param);
        return;
    case Dest::ColorTable:
        if (kw == KwRed || kw == KwGreen || kw == KwBlue) {
            // Out-of-range components are pulled to the nearest limit, so \red300 counts as 255.
            const int v = std::clamp(param, 0, 255);
            (kw == KwRed ? m_r : kw == KwGreen ? m_g : m_b) = v;
            m_colorHasValue = true;
        }
        return;
    case Dest::Pict:
        pictWord(kw, param);
        return;
    case Dest::ListTable:
        // The id and the number format of a list may come in either order; whichever comes second
        // stores the kind. With \levelnfc0 before \listid5 the format waits in m_curListNfc and is
        // stored under 5 when the id arrives. Only the first \levelnfc after \list counts, so
        // deeper levels do not change the kind. The value -1 stands for no format yet, and 0 for
        // no id yet.
        if (kw == KwList) {
            m_curListId = 0;
            m_curListNfc = -1;
        } else if (kw == KwListid) {
            m_curListId = param;
            if (m_curListNfc >= 0)
                keepListKind(m_listKinds, param, listKindOfNfc(m_curListNfc));
        } else if (kw == KwLevelnfc && m_curListNfc < 0) {
            m_curListNfc = param;
            if (m_curListId)
                keepListKind(m_listKinds, m_curListId, listKindOfNfc(param));
        }
        return;
    case Dest::ListOverride:
        // \listid names the list and the \ls after it ties its own number to that list's kind, so
        // the list table must have been read before. An id the table does not hold gives a bullet.
        if (kw == KwListid)
            m_curListId = param;
        else if (kw == KwLs)
            keepListKind(m_lsKinds, param,
                         m_listKinds.count(m_curListId) ? m_listKinds[m_curListId] : quint8(Bullet));
        return;
    case Dest::PnDef: {
        // The index is bounded again because the stack may be shorter now than when \pn was met.
        ParaProps& p = m_stack[std::min<size_t>(m_pnTarget, m_stack.size() - 1)].para;
        switch (kw) {
        case KwPnlvlblt:
            p.list = Bullet;
            break;
        case KwPnlvlbody:
            // \pnlvlbody only says that the paragraph is numbered. It replaces no kind or a bullet
            // by decimal, but leaves a more exact one: after \pnlcltr the list stays LowerAlpha.
            if (p.list == NoList || p.list == Bullet)
                p.list = Decimal;
            break;
        case KwPndec:
            p.list = Decimal;
            break;
        case KwPnlcltr:
            p.list = LowerAlpha;
            break;
        case KwPnucltr:
            p.list = UpperAlpha;
            break;
        case KwPnlcrm:
            p.list = LowerRoman;
            break;
        case KwPnucrm:
            p.list = UpperRoman;
            break;
        default:
            break;
        }
        return;
    }
    case Dest::FieldInst:
        if (kw == KwU)
            unicode(param);
        return;
    case Dest::Body:
        break;
    default:
        return;
    }

    CharProps& c = s.chr;
    ParaProps& p = s.para;
    switch (kw) {
    case KwRtf:
        m_result.wasRtf = true;
        break;
    case KwAnsi:
        // The character set words and \ansicpg write the same field, and the last one wins:
        // \ansi\ansicpg1250 ends with 1250. An \ansicpg without a positive number changes nothing.
        m_codepage = 1252;
        break;
    case KwMac:
        m_codepage = 10000;
        break;
    case KwPc:
        m_codepage = 437;
        break;
    case KwPca:
        m_codepage = 850;
        break;
    case KwAnsicpg:
        if (param > 0)
            m_codepage = param;
        break;
    case KwDeff:
        m_deff = param;
        break;
    case KwUc:
        s.uc = std::clamp(param, 0, 10);
        break;
    case KwU:
        unicode(param);
        break;
    case KwF:
        c.font = param;
        break;
    case KwPlain: {
        // \plain resets the character formatting, but the link comes from the enclosing field and
        // has to survive, or the rest of the field's result would no longer be clickable.
        const QString link = c.link;
        c = CharProps{};
        c.link = link;
        break;
    }
    case KwB:
        c.bold = on;
        break;
    case KwI:
        c.italic = on;
        break;
    case KwUl:
        c.underline = on;
        break;
    case KwUlnone:
        c.underline = false;
        break;
    case KwStrike:
        c.strike = on;
        break;
    case KwFs:
        // The number is in half points, \fs24 being 12 pt. Zero means no size of its own, and
        // charFormat() then sets none.
        c.halfPoints = hasParam ? std::clamp(param, 0, 3276) : 0;
        break;
    case KwCf:
        // Kept as a plain index, unchecked; charFormat() tests it against the colour table when
        // the format is built.
        c.color = param;
        break;
    case KwHighlight:
        c.highlight = param;
        break;
    case KwSuper:
        c.vert = 1;
        break;
    case KwSub:
        c.vert = 2;
        break;
    case KwNosupersub:
        c.vert = 0;
        break;
    case KwV:
        c.hidden = on;
        break;
    case KwPard:
        // Clears indents, spacing, tab stops and the list kind together, so a paragraph's own
        // words have to follow its \pard.
        p = ParaProps{};
        break;
    case KwLi:
        p.li = clampTwips(param);
        break;
    case KwRi:
        p.ri = clampTwips(param);
        break;
    case KwFi:
        p.fi = clampTwips(param);
        break;
    case KwSb:
        // Spacing above and below cannot be negative, unlike \sl below, whose sign applyBlock()
        // uses to choose the kind of line height.
        p.sb = std::clamp(param, 0, 31680);
        break;
    case KwSa:
        p.sa = std::clamp(param, 0, 31680);
        break;
    case KwSl:
        p.sl = clampTwips(param);
        break;
    case KwSlmult:
        p.slMult = on;
        break;
    case KwQl:
        p.align = 0;
        break;
    case KwQc:
        p.align = 1;
        break;
    case KwQr:
        p.align = 2;
        break;
    case KwQj:
        p.align = 3;
        break;
    // The kind of a tab stop comes before its position and holds for the next \tx or \tb only,
    // which sets it back to a left tab.
    case KwTqr:
        m_tabType = QTextOption::RightTab;
        break;
    case KwTqc:
        m_tabType = QTextOption::CenterTab;
        break;
    case KwTqdec:
        m_tabType = QTextOption::DelimiterTab;
        break;
    case KwTx:
    case KwTb:
        // Stops beyond 64 are dropped, but the kind is still reset below, so it does not leak into
        // a later stop. A decimal tab aligns at a comma.
        if (p.tabs.size() < 64) {
            QTextOption::Tab t(twipsToDoc(std::clamp(param, 0, 31680)), m_tabType,
                               m_tabType == QTextOption::DelimiterTab ? QChar(u',') : QChar());
            p.tabs.append(t);
        }
        m_tabType = QTextOption::LeftTab;
        break;
    case KwPagebb:
        p.pageBreakBefore = on;
        break;
    case KwLs:
        // Resolved at once through the override table; a number it does not hold becomes a bullet.
        p.list = m_lsKinds.count(param) ? m_lsKinds[param] : quint8(Bullet);
        break;
    case KwPar:
        endParagraph(false);
        break;
    case KwPage:
        endParagraph(true);
        break;
    case KwRow:
        endParagraph(false);
        break;
    case KwCell:
        // Only counted here; nothing is written to the document at this point.
        ++m_pendingCells;
        break;
    case KwLine:
        // A line separator breaks the line within the same paragraph, where \par would start a new
        // block.
        text(QString(QChar::LineSeparator));
        break;
    case KwTab:
        text(QStringLiteral("\t"));
        break;
    case KwLquote:
        text(QString(QChar(0x2018)));
        break;
    case KwRquote:
        text(QString(QChar(0x2019)));
        break;
    case KwLdblquote:
        text(QString(QChar(0x201C)));
        break;
    case KwRdblquote:
        text(QString(QChar(0x201D)));
        break;
    case KwBullet:
        text(QString(QChar(0x2022)));
        break;
    case KwEmdash:
        text(QString(QChar(0x2014)));
        break;
    case KwEndash:
        text(QString(QChar(0x2013)));
        break;
    case KwEmspace:
        text(QString(QChar(0x2003)));
        break;
    case KwEnspace:
        text(QString(QChar(0x2002)));
        break;
    case KwQmspace:
        text(QString(QChar(0x2005)));
        break;
    case KwZwj:
        text(QString(QChar(0x200D)));
        break;
    case KwZwnj:
        text(QString(QChar(0x200C)));
        break;
    default:
        break;
    }
}

// Bounds the list tables against files with endless entries. Known ids may still be updated when
// the table is full; new ones are dropped, and a later lookup of such an id falls back to a
// bullet.
void Parser::keepListKind(std::map<int, quint8>& kinds, int id, quint8 kind) {
    if (kinds.size() < size_t(kMaxTableEntries) || kinds.count(id))
        kinds[id] = kind;
}

void Parser::unicode(int n) {
    m_ucSkip = top().uc;
    if (n < 0)
        n += 65536;
    // A surrogate pair arrives as two \u words; a half on its own is no character.
    if (QChar::isHighSurrogate(char32_t(n)) && n <= 0xFFFF) {
        // If another high half is already waiting, it has to be dealt with before the new one
        // overwrites it.
        replaceLoneHalf();
        m_highSurrogate = char16_t(n);
        m_ucSkip = top().uc;
        return;
    }
    QString s;
    if (QChar::isLowSurrogate(char32_t(n)) && n <= 0xFFFF) {
        const QChar pair[2] = {QChar(m_highSurrogate), QChar(char16_t(n))};
        // Zero means that no high half is waiting; a low half alone then becomes the replacement
        // character.
        s = m_highSurrogate ? QString(pair, 2) : QString(QChar(QChar::ReplacementCharacter));
        // Cleared so that the same high half cannot pair with a second low one.
        m_highSurrogate = 0;
    } else if (n >= 0 && n <= 0xFFFF) {
        s = QString(QChar(char16_t(n)));
    } else if (n > 0xFFFF && n <= 0x10FFFF) {
        // Some numbers give the whole code point instead of a pair; these are taken as they are.
        s = QString::fromUcs4(reinterpret_cast<const char32_t*>(&n), 1);
    } else {
        s = QString(QChar(QChar::ReplacementCharacter));
    }
    text(s);
    m_ucSkip = top().uc; // text() may have flushed; the skip belongs after the character
}

void Parser::fontTableWord(int kw, int param) {
    switch (kw) {
    case KwF:
        // A font entry need not have braces of its own, so the next \f also ends the one before:
        // its name is stored while m_curFont still points to it.
        storeFontName();
        m_fontName.clear();
        if (m_fonts.size() >= size_t(kMaxTableEntries) && !m_fonts.count(param)) {
            // INT_MIN stands for no current font. With a full table the new entry's name is then
            // dropped by storeFontName() instead of going to the previous font.
            m_curFont = INT_MIN;
            break;
        }
        m_curFont = param;
        // Creates the entry, which \fcharset and \cpg require. A font number that comes again
        // keeps its name and code page.
        m_fonts[param];
        top().owns |= OwnsFontEntry;
        break;
    case KwFcharset:
        // The character set only fills a missing code page, while \cpg overwrites it. So \cpg wins
        // in either order.
        if (m_fonts.count(m_curFont) && !m_fonts[m_curFont].codepage)
            m_fonts[m_curFont].codepage = codepageOfCharset(param);
        break;
    case KwCpg:
        if (param > 0 && m_fonts.count(m_curFont))
            m_fonts[m_curFont].codepage = param;
        break;
    case KwU:
        unicode(param);
        break;
    default:
        break;
    }
}

void Parser::storeFontName() {
    if (m_curFont == INT_MIN)
        return;
    QString name = m_fontName.trimmed();
    // The first non-empty name stays; a later one for the same number is ignored. Names are cut to
    // 64 characters.
    if (!name.isEmpty() && m_fonts[m_curFont].name.isEmpty())
        m_fonts[m_curFont].name = name.left(64);
    m_fontName.clear();
}

// Collects what finishPicture() needs. The kind is stored as the control word without its
// backslash, and finishPicture() compares that spelling to choose between decoding and a frame, so
// both have to change together.
void Parser::pictWord(int kw, int param) {
    switch (kw) {
    case KwPngblip:
        m_pict.kind = QStringLiteral("pngblip");
        break;
    case KwJpegblip:
        m_pict.kind = QStringLiteral("jpegblip");
        break;
    case KwEmfblip:
        m_pict.kind = QStringLiteral("emfblip");
        break;
    case KwWmetafile:
        // The number is part of the kind: \wmetafile8 is kept as "wmetafile8", and finishPicture()
        // tests only the beginning.
        m_pict.kind = QStringLiteral("wmetafile%1").arg(param);
        break;
    case KwMacpict:
        m_pict.kind = QStringLiteral("macpict");
        break;
    case KwDibitmap:
        m_pict.kind = QStringLiteral("dibitmap%1").arg(param);
        break;
    case KwWbitmap:
        m_pict.kind = QStringLiteral("wbitmap%1").arg(param);
        break;
    case KwPicw:
        m_pict.picw = param;
        break;
    case KwPich:
        m_pict.pich = param;
        break;
    case KwPicwgoal:
        m_pict.goalw = param;
        break;
    case KwPichgoal:
        m_pict.goalh = param;
        break;
    case KwPicscalex:
        // A percentage. The lower bound of 1 keeps \picscalex0 from making the width zero; 50
        // turns a goal of 1440 twips into 720.
        m_pict.scalex = std::clamp(param, 1, 1000);
        break;
    case KwPicscaley:
        m_pict.scaley = std::clamp(param, 1, 1000);
        break;
    default:
        break;
    }
}

// Translates character properties into a Qt format, reusing the result for equal properties. Table
// entries are read only on a miss, so a cached format does not notice a font or colour that
// arrives later.
QTextCharFormat Parser::charFormat(const CharProps& c) {
    for (const auto& [props, format] : m_formatCache)
        if (props == c)
            return format;
    QTextCharFormat f;
    auto font = m_fonts.find(c.font >= 0 ? c.font : m_deff);
    // Once the document uses the allowed number of font families, a further one is replaced by the
    // default font. Families already in use remain available.
    if (font != m_fonts.end() && !m_familiesUsed.contains(font->second.name) &&
        m_familiesUsed.size() >= kMaxFamiliesUsed)
        font = m_fonts.find(m_deff);
    if (font != m_fonts.end() && !font->second.name.isEmpty()) {
        m_familiesUsed.insert(font->second.name);
        f.setFontFamilies({font->second.name});
        f.setProperty(PropFamilyKey, font->second.name);
    }
    if (c.halfPoints > 0)
        f.setFontPointSize(c.halfPoints / 2.0);
    if (c.bold)
        f.setFontWeight(QFont::Bold);
    if (c.italic)
        f.setFontItalic(true);
    if (c.underline)
        f.setFontUnderline(true);
    if (c.strike)
        f.setFontStrikeOut(true);
    if (c.vert)
        f.setVerticalAlignment(c.vert == 1 ? QTextCharFormat::AlignSuperScript
                                           : QTextCharFormat::AlignSubScript);
    // Index 0 and indexes outside the table set no colour, so the surrounding default shows; the
    // same goes for the highlight.
    if (c.color > 0 && c.color < m_colors.size() && m_colors.at(c.color).isValid())
        f.setForeground(m_colors.at(c.color));
    if (c.highlight > 0 && c.highlight < m_colors.size() && m_colors.at(c.highlight).isValid())
        f.setBackground(m_colors.at(c.highlight));
    if (!c.link.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(c.link);
    }
    // The cache is searched from the front, so it is emptied when it reaches 64 entries rather
    // than left to grow.
    if (m_formatCache.size() >= 64)
        m_formatCache.clear();
    m_formatCache.emplace_back(c, f);
    return f;
}

// Applies the paragraph state of the current group to the block at the cursor, first its format
// and then its list. The state itself is not changed, because following paragraphs go on using it
// until \pard.
void Parser::applyBlock() {
    const ParaProps& p = top().para;
    QTextBlockFormat f;
    const bool listed = p.list != NoList;
    // List items: the list's own indent stands for the usual hanging 720 twips.
    const int li = listed ? std::max(0, p.li - 720) : p.li;
    if (li)
        f.setLeftMargin(twipsToDoc(li));
    if (p.ri)
        f.setRightMargin(twipsToDoc(p.ri));
    // Items usually carry \li720\fi-360. Together with the line above this gives a margin and an
    // indent of 0, and the list draws its own; an item with \li1440 keeps a margin of 720.
    const int fi = listed ? p.fi + 360 : p.fi;
    if (fi)
        f.setTextIndent(twipsToDoc(fi));
    if (p.sb)
        f.setTopMargin(twipsToDoc(p.sb));
    if (p.sa)
        f.setBottomMargin(twipsToDoc(p.sa));
    // The unit is 240 for a single line, so \sl360\slmult1 means 150 percent. Without \slmult a
    // positive value is a minimum height, and a negative one, such as \sl-240, a fixed height of
    // 240 twips.
    if (p.sl > 0 && p.slMult)
        f.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (p.sl > 0)
        f.setLineHeight(twipsToDoc(p.sl), QTextBlockFormat::MinimumHeight);
    else if (p.sl < 0)
        f.setLineHeight(twipsToDoc(-p.sl), QTextBlockFormat::FixedHeight);
    if (p.align)
        f.setAlignment(p.align == 1 ? Qt::AlignHCenter : p.align == 2 ? Qt::AlignRight : Qt::AlignJustify);
    if (!p.tabs.isEmpty()) {
        // RTF measures tab stops from the paragraph's left edge, the layout from where the
        // line starts (after the indents).
        QList<QTextOption::Tab> tabs = p.tabs;
        // The shift is made on a copy, as the state must keep the positions from the file for the
        // next paragraph, whose indents may differ.
        const double start = f.leftMargin() + f.textIndent();
        for (QTextOption::Tab& t : tabs)
            t.position -= start;
        f.setTabPositions(tabs);
    }
    if (m_nextPageBreak || p.pageBreakBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // A \page break counts for one block only, while \pagebb stays in the paragraph state until it
    // is changed.
    m_nextPageBreak = false;
    m_cursor.setBlockFormat(f);
    const QTextBlock block = m_cursor.block();
    QTextList* current = block.textList();
    if (!listed) {
        if (current)
            current->remove(block);
        return;
    }
    const QTextListFormat::Style style = listStyle(p.list);
    if (current && current->format().style() == style)
        return;
    if (current)
        current->remove(block);
    const QTextBlock prev = block.previous();
    // Joining the list of the block directly before keeps the numbering running. A different style
    // or an unlisted paragraph in between starts a new list.
    if (prev.isValid() && prev.textList() && prev.textList()->format().style() == style) {
        prev.textList()->add(block);
    } else {
        QTextListFormat lf;
        lf.setStyle(style);
        // This one level of indent is what the 720 twips taken off the left margin above stand
        // for.
        lf.setIndent(1);
        m_cursor.createList(lf);
    }
}

} // namespace richtext::detail
