#pragma once

#include "store/legamipratica.h"

#include <span>
#include <vector>

class Field;
class TPraticaForm;

// The field rules of the document window: the fields of a table whose change runs a rule, and the rule. A new
// rule is its routine (layoutpratica.h) and one row here.
struct RegolaCampo {
    DocTable tabella;
    const char *campi; // separated by ";"
    const char *gestore;
    void (*regola)(TPraticaForm &finestra, Field &campo);
};
std::span<const RegolaCampo> RegoleCampiFinestra();

// The rows bound to a window, as the document's load attaches them.
std::vector<LegameCampo> LegamiCampiFinestra(TPraticaForm &finestra);
