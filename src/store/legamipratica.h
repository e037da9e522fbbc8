#pragma once

#include "platform/dataset/fieldtype.h"
#include "tablelayout.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <span>

class Field;

// The binding tables of an open document: which events of its tables the load binds, to which handler, and
// how the freeze and the save walk the tables.

// Table events of a window table (AfterPost and AfterDelete go to the document's ClientDataSetAfterPost,
// AfterScroll to the window's ClientDataSetAfterScroll).
struct LegameTabella {
    DocTable tabella;
    bool lAfterPost;
    bool lAfterDelete;
    bool lAfterScroll;
};
std::span<const LegameTabella> legamiTabelle();
const LegameTabella &legameTabella(DocTable tabella);

// A field event of the window: OnChange of each named field runs the window's rule of that name. The window
// hands its rows to the document (GestoriFinestra::legamiCampi).
struct LegameCampo {
    DocTable tabella;
    const char *campi; // separated by ";"
    const char *gestore;
    std::function<void(Field &campo)> chiama;
};

// The shared display texts of the fields.
enum class TestoCampo { Numero, NumeroZero, Importo, Percentuale, PercentualeNonZero, Memo, Documento };
inline constexpr int numeroTestiCampo = int(TestoCampo::Documento) + 1;
// The routine's name: "TestoCampoNumero", ...
const char *nomeTestoCampo(TestoCampo testo);
// The display text a window table's field gets from its type and name; none when it keeps the plain text.
std::optional<TestoCampo> testoCampo(DocTable tabella, const QString &cCampo, FieldType tipo);

// The section tables whose page shows a detail group only while the table, in its range, has rows.
bool haGruppoDettaglio(DocTable tabella);

// Slots 1 to 21 of the freeze, in order; slot 3 (the report tree) only in a full freeze.
inline constexpr int slotPerizia = 3;
std::span<const DocTable> tabelleCongelate(); // index 0 is slot 1

// The order in which the save writes the window's tables.
std::span<const DocTable> ordineSalvataggio();
