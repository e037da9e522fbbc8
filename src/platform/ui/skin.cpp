/*
 * Switches the whole application between its plain look and a blue skin, and hands out the skin's
 * named colours. apply() remembers the plain style and palette on its first call, then installs
 * Fusion, palette() and styleSheet() together, or puts the remembered look back. The remembered
 * values and the applied flag live in one function-local state shared with isApplied(). Colours
 * are written out separately in the table, the palette and the style sheet, so a change of shade
 * may have to be made in several places.
 */
#include "skin.h"

#include <QApplication>
#include <QHash>
#include <QLinearGradient>
#include <QStyle>
#include <QStyleFactory>

namespace {

struct SkinState {
    bool applied = false;
    bool saved = false;
    QString plainStyle; // the style in use before the skin
    QPalette plainPalette;
};

// Built on first use instead of at program load, so the QPalette inside does not depend on static
// initialization order.
SkinState &state()
{
    static SkinState s;
    return s;
}

// Some entries repeat palette() values: FormColor is its Window, SelectionColor its Highlight,
// BorderColor its Mid. Change them together.
const QHash<QString, QColor> &colors()
{
    static const QHash<QString, QColor> table = {
        {QStringLiteral("ContentColor"), QColor(0xF4, 0xF8, 0xFD)},
        {QStringLiteral("HeaderBackgroundColor"), QColor(0xDC, 0xE8, 0xF7)},
        {QStringLiteral("HeaderBackgroundTextColor"), QColor(0x1E, 0x3A, 0x5F)},
        {QStringLiteral("SelectionColor"), QColor(0x3C, 0x7F, 0xD1)},
        {QStringLiteral("FormColor"), QColor(0xEA, 0xF1, 0xFB)},
        {QStringLiteral("BorderColor"), QColor(0xA9, 0xC3, 0xE6)},
    };
    return table;
}

} // namespace

QPalette Skin::palette()
{
    QPalette p;
    const QColor window(0xEA, 0xF1, 0xFB);
    const QColor text(0x1E, 0x2B, 0x3C);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF3, 0xF7, 0xFD));
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFB, 0xE6));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x7D, 0x8C, 0xA0));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0xE4, 0xED, 0xF8));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xD2, 0xE1, 0xF4));
    p.setColor(QPalette::Mid, QColor(0xA9, 0xC3, 0xE6));
    p.setColor(QPalette::Dark, QColor(0x7A, 0x9C, 0xC8));
    p.setColor(QPalette::Shadow, QColor(0x4A, 0x64, 0x88));
    p.setColor(QPalette::Highlight, QColor(0x3C, 0x7F, 0xD1));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x1F, 0x5F, 0xB4));
    const QColor disabledText(0x9A, 0xA8, 0xBA);
    // The calls above set a role for all colour groups at once, so the disabled variants must come
    // after them or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0xF2, 0xF5, 0xF9));
    return p;
}

QBrush Skin::frameBackground()
{
    QLinearGradient gradient(0, 0, 0, 1);
    // Makes the coordinates fractions of the painted shape, so 0 to 1 spans its full height. In
    // the default mode the gradient would run over a single unit.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, QColor(0xD5, 0xE3, 0xF5));
    gradient.setColorAt(1, QColor(0xB4, 0xCA, 0xE8));
    return QBrush(gradient);
}

QString Skin::styleSheet()
{
    // Items carry a transparent one-pixel border at rest, so hovering only recolours it and the
    // text does not shift. The tooltip colours match ToolTipBase and ToolTipText of palette(). A
    // closing parenthesis directly followed by a double quote would end this raw string.
    return QStringLiteral(R"(
QMenuBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F7FAFE, stop:1 #E1EBF8);
    border-bottom: 1px solid #B9CFEC;
    padding: 1px 2px;
}
QMenuBar::item { padding: 4px 9px; background: transparent; border: 1px solid transparent; border-radius: 2px; }
QMenuBar::item:selected { background: #D3E4F9; border-color: #8DB2E3; }
QMenuBar::item:pressed { background: #BFD6F4; border-color: #6E9CD8; }
QMenuBar::item:disabled { color: #9AA8BA; }
QMenu { background: #FBFDFF; border: 1px solid #9DB9E0; padding: 2px; }
QMenu::item { padding: 4px 28px 4px 30px; border: 1px solid transparent; }
QMenu::item:selected { background: #D3E4F9; border-color: #8DB2E3; color: #10243F; }
QMenu::item:disabled { color: #A3B0C0; }
QMenu::separator { height: 1px; background: #D0DDEE; margin: 3px 4px 3px 28px; }
QMenu::icon { padding-left: 4px; }
QToolBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F3F8FE, stop:1 #DAE6F6);
    border-bottom: 1px solid #B9CFEC;
    spacing: 2px;
    padding: 2px 4px;
}
QToolBar::separator { width: 1px; background: #B9CFEC; margin: 4px 5px; }
QToolButton { border: 1px solid transparent; border-radius: 2px; padding: 3px; }
QToolButton:hover { background: #D3E4F9; border-color: #8DB2E3; }
QToolButton:pressed { background: #BFD6F4; border-color: #6E9CD8; }
QStatusBar { background: #2B5797; color: white; }
QStatusBar::item { border: none; border-left: 1px solid #5F86BF; }
QStatusBar QLabel { color: white; padding: 0px 6px; }
QStatusBar QLabel:disabled { color: #7F9CC6; }
QToolTip { background: #FFFBE6; color: #1E2B3C; border: 1px solid #C8B97A; }
)");
}

void Skin::apply(QApplication &app, bool enabled)
{
    SkinState &s = state();
    // Only the first call records the plain look. A second apply(app, true) would otherwise save
    // the skin itself as the look to return to.
    if (!s.saved) {
        // The name is kept, not the pointer, because QApplication owns its style and deletes it
        // when another is set.
        s.plainStyle = app.style() ? app.style()->name() : QString();
        s.plainPalette = app.palette();
        s.saved = true;
    }
    if (enabled) {
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            app.setStyle(fusion);
        // The palette follows the style, since setting a style can bring in that style's own
        // standard palette.
        app.setPalette(palette());
        app.setStyleSheet(styleSheet());
    } else {
        app.setStyleSheet(QString());
        // With no recorded name, or one the factory cannot create, the current style stays and
        // only the sheet and palette go back.
        if (!s.plainStyle.isEmpty()) {
            if (QStyle *plain = QStyleFactory::create(s.plainStyle))
                app.setStyle(plain);
        }
        app.setPalette(s.plainPalette);
    }
    s.applied = enabled;
}

bool Skin::isApplied()
{
    return state().applied;
}

// The skin name matches in any case, the colour name only exactly: "contentcolor" is not found.
// Another skin or an unknown colour gives an invalid QColor, which callers can test with
// isValid().
QColor Skin::color(const QString &skinName, const QString &colorName)
{
    if (skinName.compare(name(), Qt::CaseInsensitive) != 0)
        return {};
    return colors().value(colorName);
}
