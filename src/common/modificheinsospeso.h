#pragma once

#include "platform/dataset/clientdataset.h"

#include <initializer_list>
#include <utility>
#include <vector>

// The tables a dialog edits, and whether they changed since the dialog was shown or last saved: "Annulla",
// Escape and the window's close ask before such edits are dropped.
class ModificheInSospeso {
public:
    // The tables watched from now on, as they stand now.
    void osserva(std::initializer_list<ClientDataSet *> tabelle);
    // What the tables hold now counts as saved.
    void fissa();
    // A row is being edited with a change, or a table changed since it was watched or saved.
    bool presenti() const;
    // True when there is nothing to drop or the user agrees to drop it.
    bool confermaAbbandono() const;

private:
    std::vector<std::pair<ClientDataSet *, ChangeStamp>> m_tabelle;
};
