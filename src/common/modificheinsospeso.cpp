/*
 * Remembers a change stamp for each watched table and compares it with the present one, so saving
 * only has to renew the stamps; the tables are not owned and must outlive the watch.
 */
#include "modificheinsospeso.h"

#include "common/messaggi.h"

void ModificheInSospeso::osserva(std::initializer_list<ClientDataSet *> tabelle)
{
    m_tabelle.clear();
    for (ClientDataSet *t : tabelle)
        m_tabelle.emplace_back(t, t->changeStamp());
}

void ModificheInSospeso::fissa()
{
    for (auto &[t, impronta] : m_tabelle)
        impronta = t->changeStamp();
}

bool ModificheInSospeso::presenti() const
{
    for (const auto &[t, impronta] : m_tabelle) {
        if (!t->isActive())
            continue;
        // Merely opening a row for editing does not count; it must also have been modified.
        const bool lInModifica = t->state() == DataSetState::Edit || t->state() == DataSetState::Insert;
        if ((lInModifica && t->isModified()) || t->changeStamp() != impronta)
            return true;
    }
    return false;
}

bool ModificheInSospeso::confermaAbbandono() const
{
    return !presenti()
        || ConfermaSiNo(
            QStringLiteral("Le modifiche apportate non sono state salvate. Chiudere e annullarle?"), MessageButton::No);
}
