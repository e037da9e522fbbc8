/*
 * Builds a row of tool buttons and ties it to a QTextEdit in both directions. Clicks change the
 * editor through the free functions at the end, and the editor's signals come back to
 * AggiornaFormatBar, which sets the buttons' checked states from the format at the cursor. Buttons
 * are found again by object name, so the names given in the constructor must match those used in
 * the lookups. Style toggling depends on one flag shared by all bars: it is stored when a button
 * is pressed and read when the click is handled.
 */
#include "formatbar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

namespace {

// ApplicaStileSelezione reads this flag instead of asking the editor, so MemorizzaStatoPulsante
// has to run before it; otherwise the state of an earlier press decides.
bool lStatoPulsante = false;

struct Colore {
    const char *nome;
    int valore;
};

// The red byte is the lowest: 255 is pure red and 16711680 (0xFF0000) pure blue. The order here is
// the order of the menu.
constexpr Colore colori[] = {
    {"Nero", 0},
    {"Marrone", 128},
    {"Verde", 32768},
    {"Verde oliva", 32896},
    {"Blu scuro", 8388608},
    {"Viola", 8388736},
    {"Verde azzuro", 8421376},
    {"Grigio", 8421504},
    {"Argento", 12632256},
    {"Rosso", 255},
    {"Verde limone", 65280},
    {"Giallo", 65535},
    {"Blu", 16711680},
    {"Fucsia", 16711935},
    {"Celeste", 16776960},
    {"Bianco", 16777215},
};

// The glyph of an alignment: four lines laid out as the paragraph would be.
QIcon iconaAllineamento(Qt::Alignment allineamento)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    const int lunghe[] = {14, 9, 14, 9};
    // The lines lie at y 3, 6, 9 and 12. A short line of 9 starts at x 1 for left, 1 + 5 / 2 = 3
    // for centre and 15 - 9 = 6 for right; justified lines are all 14 wide.
    for (int i = 0; i < 4; ++i) {
        const int y = 3 + i * 3;
        int w = allineamento == Qt::AlignJustify ? 14 : lunghe[i];
        int x = 1;
        if (allineamento == Qt::AlignHCenter)
            x = 1 + (14 - w) / 2;
        else if (allineamento == Qt::AlignRight)
            x = 15 - w;
        p.drawLine(x, y, x + w, y);
    }
    return QIcon(pixmap);
}

QIcon iconaColore()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    p.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter, QStringLiteral("A"));
    // The bar under the letter is a fixed red and does not follow the colour chosen.
    p.fillRect(QRect(1, 12, 14, 3), Qt::red);
    return QIcon(pixmap);
}

} // namespace

// The editor must not be null, as it is connected and read before the constructor ends. The bar
// keeps a plain pointer to it and does not take ownership.
FormatBar::FormatBar(QTextEdit *editor, Pulsanti pulsanti, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("FormatBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);

    const struct {
        const char *nome;
        const char *testo;
        const char *suggerimento;
        int stile;
    } stili[] = {
        {"cxButtonBOLD", "G", "Grassetto", 0},
        {"cxButtonITALIC", "C", "Corsivo", 1},
        {"cxButtonUNDERLINE", "S", "Sottolineato", 2},
    };
    for (const auto &s : stili) {
        QToolButton *b = aggiungi(QLatin1String(s.nome), QLatin1String(s.testo), QLatin1String(s.suggerimento), true);
        QFont font = b->font();
        font.setBold(s.stile == 0);
        font.setItalic(s.stile == 1);
        font.setUnderline(s.stile == 2);
        b->setFont(font);
        // Copied into the lambda, which outlives both the loop variable and the local table.
        const int stile = s.stile;
        // A checkable button flips its state on release, before clicked is emitted. At pressed
        // time isChecked still tells whether the style was on, which the click handler could no
        // longer see.
        connect(b, &QToolButton::pressed, this, [b] { MemorizzaStatoPulsante(b->isChecked()); });
        connect(b, &QToolButton::clicked, this, [this, stile] {
            ApplicaStileSelezione(*m_editor, stile);
            AggiornaFormatBar();
        });
    }
    layout->addSpacing(6);

    const struct {
        const char *nome;
        const char *suggerimento;
        Qt::Alignment allineamento;
    } allineamenti[] = {
        {"cxButtonLEFT", "Allinea a sinistra", Qt::AlignLeft},
        {"cxButtonCENTER", "Centra", Qt::AlignHCenter},
        {"cxButtonRIGHT", "Allinea a destra", Qt::AlignRight},
        {"cxButtonJUSTIFY", "Giustifica", Qt::AlignJustify},
    };
    // These buttons form no exclusive group. The refresh after each click releases the other
    // three, and checks again a button that was clicked while already down and so unchecked
    // itself.
    for (const auto &a : allineamenti) {
        QToolButton *b = aggiungi(QLatin1String(a.nome), QString(), QLatin1String(a.suggerimento), true);
        b->setIcon(iconaAllineamento(a.allineamento));
        const Qt::Alignment allineamento = a.allineamento;
        connect(b, &QToolButton::clicked, this, [this, allineamento] {
            ApplicaAllineamento(*m_editor, allineamento);
            AggiornaFormatBar();
        });
    }
    layout->addSpacing(6);

    QToolButton *colore = aggiungi(QStringLiteral("cxButtonCOLOR"), QString(), QStringLiteral("Colore"), false);
    colore->setIcon(iconaColore());
    colore->setPopupMode(QToolButton::InstantPopup);
    QMenu *menu = CreaMenuColori(colore);
    // One connection serves the whole menu, since the action that was triggered carries its colour
    // value as data.
    connect(menu, &QMenu::triggered, this, [this](QAction *a) { ApplicaColore(*m_editor, a->data().toInt()); });
    colore->setMenu(menu);

    if (pulsanti == Pulsanti::Documento) {
        layout->addSpacing(6);
        QToolButton *annulla
            = aggiungi(QStringLiteral("cxButtonUNDO"), QStringLiteral("Annulla"), QStringLiteral("Annulla"), false);
        connect(annulla, &QToolButton::clicked, m_editor, &QTextEdit::undo);
        QToolButton *ripristina = aggiungi(
            QStringLiteral("cxButtonREDO"), QStringLiteral("Ripristina"), QStringLiteral("Ripristina"), false);
        connect(ripristina, &QToolButton::clicked, m_editor, &QTextEdit::redo);
        QToolButton *esteso = aggiungi(QStringLiteral("cxButtonEDITOR"), QStringLiteral("Editor"),
            QStringLiteral("Visualizza editor esteso"), false);
        connect(esteso, &QToolButton::clicked, this, &FormatBar::editoreEstesoRichiesto);
        QToolButton *variabili = aggiungi(QStringLiteral("cxButtonVARIABILI"), QStringLiteral("Variabili"),
            QStringLiteral("Inserisci variabile"), false);
        // The button has no menu of its own until setMenuVariabili gives it one.
        variabili->setPopupMode(QToolButton::InstantPopup);
    }
    layout->addStretch();

    // Two signals are needed: the cursor can move, and the format can change while the cursor
    // stays where it is. They are connected once the buttons exist, and the direct call below sets
    // the first state.
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &FormatBar::AggiornaFormatBar);
    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, &FormatBar::AggiornaFormatBar);
    AggiornaFormatBar();
}

// The layout must already be installed, and the order of the calls is the order of the buttons in
// the bar.
QToolButton *FormatBar::aggiungi(const QString &nome, const QString &testo, const QString &suggerimento, bool stato)
{
    auto *b = new QToolButton(this);
    b->setObjectName(nome);
    b->setText(testo);
    b->setToolTip(suggerimento);
    b->setCheckable(stato);
    b->setAutoRaise(true);
    // Without focus on the button, a click leaves the keyboard focus in the editor, so typing can
    // go on.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(24, 24);
    layout()->addWidget(b);
    return b;
}

QToolButton *FormatBar::pulsante(const QString &nome) const
{
    return findChild<QToolButton *>(nome, Qt::FindDirectChildrenOnly);
}

// Does nothing in a bar built without the Documento buttons. QToolButton does not take ownership
// of the menu, so its lifetime stays with the caller.
void FormatBar::setMenuVariabili(QMenu *menu)
{
    QToolButton *b = pulsante(QStringLiteral("cxButtonVARIABILI"));
    if (!b)
        return;
    b->setMenu(menu);
    if (menu)
        connect(menu, &QMenu::triggered, this, [this](QAction *a) {
            QString voce = a->text();
            // Menu captions may hold mnemonic marks, so "&Nome" has to be inserted as "Nome".
            voce.remove(QLatin1Char('&'));
            InserisciVariabile(*m_editor, voce);
        });
}

void FormatBar::AggiornaFormatBar()
{
    const QTextCharFormat formato = m_editor->currentCharFormat();
    // The vertical bits are masked out because the comparisons below test for equality.
    const Qt::Alignment allineamento = m_editor->alignment() & Qt::AlignHorizontal_Mask;
    const struct {
        const char *nome;
        bool giu;
    } stati[] = {
        {"cxButtonBOLD", formato.fontWeight() > QFont::Medium},
        {"cxButtonITALIC", formato.fontItalic()},
        {"cxButtonUNDERLINE", formato.fontUnderline()},
        {"cxButtonLEFT", allineamento == Qt::AlignLeft || allineamento == Qt::AlignLeading},
        {"cxButtonCENTER", allineamento == Qt::AlignHCenter},
        {"cxButtonRIGHT", allineamento == Qt::AlignRight || allineamento == Qt::AlignTrailing},
        {"cxButtonJUSTIFY", allineamento == Qt::AlignJustify},
    };
    // setChecked does not emit clicked, so a refresh cannot apply a format back to the editor.
    for (const auto &s : stati)
        if (QToolButton *b = pulsante(QLatin1String(s.nome)))
            b->setChecked(s.giu);
}

QMenu *CreaMenuColori(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PopupMenuCOLORI"));
    for (const Colore &c : colori) {
        QPixmap campione(12, 12);
        campione.fill(ColoreDaValore(c.valore));
        QAction *a = menu->addAction(QIcon(campione), QString::fromUtf8(c.nome));
        a->setData(c.valore);
    }
    return menu;
}

// 8388736 is 0x800080, which gives red 128, green 0 and blue 128. Bits above the lowest 24 are
// ignored.
QColor ColoreDaValore(int nValore)
{
    return QColor(nValore & 0xFF, (nValore >> 8) & 0xFF, (nValore >> 16) & 0xFF);
}

void MemorizzaStatoPulsante(bool lPremuto)
{
    lStatoPulsante = lPremuto;
}

bool StatoPulsanteMemorizzato()
{
    return lStatoPulsante;
}

void ApplicaStileSelezione(QTextEdit &editor, int nStile)
{
    const bool togli = lStatoPulsante;
    QTextCharFormat stile;
    switch (nStile) {
    case 0:
        stile.setFontWeight(togli ? QFont::Normal : QFont::Bold);
        break;
    case 1:
        stile.setFontItalic(!togli);
        break;
    case 2:
        stile.setFontUnderline(!togli);
        break;
    default:
        return;
    }
    // Merging touches just the property set above, so the other formats of a mixed selection
    // survive. With no selection it applies to the text typed next.
    editor.mergeCurrentCharFormat(stile);
}

void ApplicaAllineamento(QTextEdit &editor, Qt::Alignment allineamento)
{
    editor.setAlignment(allineamento);
}

void ApplicaColore(QTextEdit &editor, int nValore)
{
    QTextCharFormat stile;
    stile.setForeground(ColoreDaValore(nValore));
    editor.mergeCurrentCharFormat(stile);
}

void InserisciVariabile(QTextEdit &editor, const QString &cVariabile)
{
    // Inserting replaces the selected text, if there is a selection. The focus is then given back
    // to the editor, so that typing continues after the inserted text.
    editor.textCursor().insertText(cVariabile);
    editor.setFocus();
}
