#pragma once

#include <QString>

// Files converted by LibreOffice run headless ("soffice --headless --convert-to"): DOC from RTF, PDF from a
// word-processor file, XLS from XLSX. Each run has a private profile folder and a time limit; a missing
// program, a failed or timed-out run and a missing result raise ValtorError with the reason, and nothing is
// left at the target.
class OfficeConversion {
public:
    // The program: the one set (a setting of the program), else "soffice" or "libreoffice" on PATH; empty
    // when there is none.
    static QString program();
    static void setProgram(const QString &path);
    static bool available() { return !program().isEmpty(); }

    // Converts source into target, whose extension gives the format ("doc", "rtf", "pdf", "xls" ...). The
    // target is replaced only when the conversion succeeded.
    static void convert(const QString &source, const QString &target, int timeoutSeconds = 120);
};
