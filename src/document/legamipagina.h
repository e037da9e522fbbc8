#pragma once

#include "platform/dbui/fieldbinding.h"

class QComboBox;
class QListWidget;

// A drop-down list of coded choices: the field holds the chosen item's position (0, 1, ...).
class IndiceComboBinding : public FieldBinding {
    Q_OBJECT
public:
    IndiceComboBinding(QComboBox *editor, DataSource *source, const QString &fieldName);
    Kind kind() const override { return Kind::ComboBox; }

protected:
    void showValue(const Field *field) override;
    void writeValue(Field &field) override;
};

// A check list over a bit set: item i stands for the bit 2^i of the integer field.
class CheckListBinding : public FieldBinding {
    Q_OBJECT
public:
    CheckListBinding(QListWidget *editor, DataSource *source, const QString &fieldName);
    Kind kind() const override { return Kind::NumberEdit; }

protected:
    void showValue(const Field *field) override;
    void writeValue(Field &field) override;

private:
    qint64 bitSelezionati() const;
};
