/*
 * A line edit that keeps its date only as text: date() parses the text at each call and setDate()
 * formats into it, so no second value can fall out of step. The calendar and the arrow keys both
 * go through choose(), which sets the text and then emits dateChosen; typing and a plain setDate()
 * do not emit it.
 */
#include "datelineedit.h"

#include "platform/core/clock.h"
#include "platform/core/formatsettings.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// A small calendar sheet for the button.
QIcon iconaCalendario(const QPalette &palette)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(palette.color(QPalette::Text));
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, palette.color(QPalette::Highlight));
    // Two rows of three dots for the days: y is 8 and 11, x is 3, 6 and 9.
    for (int y = 8; y <= 12; y += 3)
        for (int x = 3; x <= 11; x += 3)
            p.drawPoint(x, y);
    return QIcon(pixmap);
}

} // namespace

DateLineEdit::DateLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setMaxLength(10);
    // The format's letters turned into the Italian ones: dd/MM/yyyy becomes gg/mm/aaaa. Lowering
    // the case first lets the two replacements match either case.
    setPlaceholderText(FormatSettings::current().shortDateFormat.toLower().replace(u'y', u'a').replace(u'd', u'g'));
    QAction *pulsante = addAction(iconaCalendario(palette()), QLineEdit::TrailingPosition);
    pulsante->setObjectName(QStringLiteral("calendario"));
    pulsante->setToolTip(QStringLiteral("Calendario"));
    connect(pulsante, &QAction::triggered, this, &DateLineEdit::showCalendar);
}

QDate DateLineEdit::date() const
{
    return FormatSettings::current().parseDate(text(), Clock::current().today());
}

void DateLineEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? date.toString(FormatSettings::current().shortDateFormat) : QString());
}

bool DateLineEdit::hasInvalidText() const
{
    return !text().trimmed().isEmpty() && !date().isValid();
}

void DateLineEdit::choose(const QDate &date)
{
    setDate(date);
    emit dateChosen(date);
}

void DateLineEdit::showCalendar()
{
    // Built once and kept: the popup is a child of this editor and the calendar a child of the
    // popup, so both go with the editor.
    if (!m_calendar) {
        auto *popup = new QFrame(this, Qt::Popup);
        popup->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(popup);
        layout->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(popup);
        m_calendar->setObjectName(QStringLiteral("calendarioData"));
        m_calendar->setGridVisible(true);
        // Italian day and month names, weeks from Monday, whatever the system's locale.
        m_calendar->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this, popup](const QDate &d) {
            // Hidden before choose(), so slots of dateChosen run with the popup already closed.
            popup->hide();
            choose(d);
            setFocus(Qt::OtherFocusReason);
        });
        // Return pressed on a day arrives here; clicked reports only the mouse.
        connect(m_calendar, &QCalendarWidget::activated, this, [this, popup](const QDate &d) {
            popup->hide();
            choose(d);
            setFocus(Qt::OtherFocusReason);
        });
    }
    const QDate corrente = date();
    m_calendar->setSelectedDate(corrente.isValid() ? corrente : Clock::current().today());
    QWidget *popup = m_calendar->parentWidget();
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateLineEdit::keyPressEvent(QKeyEvent *event)
{
    // Tested before the plain arrows, or Alt+Down would step the date back a day.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
        showCalendar();
        event->accept();
        return;
    }
    // Up goes forward: from 31 January it gives 1 February, and Down gives 30 January. With
    // unreadable text the key is consumed but the text stays for the user to correct.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        const QDate corrente = date();
        const int passo = event->key() == Qt::Key_Up ? 1 : -1;
        if (!hasInvalidText())
            choose(corrente.isValid() ? corrente.addDays(passo) : Clock::current().today());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
