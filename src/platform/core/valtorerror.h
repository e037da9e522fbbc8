#pragma once

#include <QString>
#include <stdexcept>

// Base of every failure the program reports to the user: it carries the Italian text shown in the
// error box. Engine, file and import errors derive from it.
class ValtorError : public std::runtime_error {
public:
    explicit ValtorError(const QString &message);

    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The reason of a system error (errno) in Italian, for the usual ones.
QString systemErrorText(int code);

class QFileDevice;
// The reason of a failed file operation in Italian (Qt's own texts are English).
QString fileErrorText(const QFileDevice &file);
