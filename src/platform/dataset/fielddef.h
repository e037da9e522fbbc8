#pragma once

#include "fieldtype.h"

#include <QString>

// One field definition: name, type and size (width of texts, decimals of fixed decimals).
struct FieldDef {
    QString name;
    FieldType type = ftUnknown;
    int size = 0;

    bool operator==(const FieldDef &) const = default;
};

// Field names must be usable as attribute names of the XML packet: no spaces, quotes or markup, not
// starting with a digit, "-" or ".".
bool isValidFieldName(const QString &name);
