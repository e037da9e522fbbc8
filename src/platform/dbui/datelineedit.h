#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

// A date editor that takes the date as typed (see FormatSettings::parseDate) and shows it in the short date
// format; empty stands for no date. A button opens a calendar; Up and Down move the date by a day (from today
// when empty). What is typed is read only when asked (date()), so nothing is changed behind the user's back.
class DateLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateLineEdit(QWidget *parent = nullptr);

    // The typed date; invalid when the text is empty or no date.
    QDate date() const;
    // An invalid date empties the editor.
    void setDate(const QDate &date);
    // The text is no date (empty is a date: none).
    bool hasInvalidText() const;
    // The calendar of the button, created when first shown.
    QCalendarWidget *calendar() const { return m_calendar; }
    void showCalendar();

signals:
    // A date chosen in the calendar or stepped with Up and Down.
    void dateChosen(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(const QDate &date);

    QCalendarWidget *m_calendar = nullptr;
};
