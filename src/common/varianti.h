#pragma once

#include <QVariant>
#include <QtGlobal>

// Field and summary values held as variants. A null or invalid variant is null.

// False for null; numbers are true when not 0; texts "True"/"False" (any case) or numbers. Any other value
// raises a ValtorError.
bool VariantInBooleano(const QVariant &valore);
// 0 for null; otherwise the variant's text read tolerantly, truncated towards zero.
qint64 VariantInIntero(const QVariant &valore);
// The value of a floating-point variant; 0 for any other variant, null included.
double VariantInReale(const QVariant &valore);
