/*
 * Keeps the handler bound to a field in a map keyed by the field's address, with the id its change
 * event gave on attach. An id of 0 marks a binding that exists but is detached, so Stacca and
 * Riattacca can switch it without losing the handler, while Sciogli also erases the entry. A field
 * object can be replaced when its table is loaded again, so the destructor and SciogliTabella look
 * the field up by name before they use the stored pointer. GestoriStaccati uses the same switch to
 * silence handlers for a scope.
 */
#include "legamicampi.h"

#include "platform/dataset/clientdataset.h"

LegamiCampi::~LegamiCampi()
{
    for (auto &[campo, legame] : m_legami) {
        // A field object replaced by a load with another layout is gone: only live ones are touched.
        if (legame.id != 0 && legame.dataSet->findField(legame.nome) == campo)
            const_cast<Field *>(campo)->onChange().detach(legame.id);
    }
}

void LegamiCampi::Lega(Field &campo, GestoreCampo gestore)
{
    // Without this the previous handler would stay attached while its id, the only means to detach
    // it, was overwritten below.
    Sciogli(campo);
    Legame legame {&campo.dataSet(), campo.name(), std::move(gestore)};
    legame.id = campo.onChange().attach(legame.gestore);
    m_legami.insert_or_assign(&campo, std::move(legame));
}

void LegamiCampi::Lega(ClientDataSet &dataSet, const QStringList &campi, const GestoreCampo &gestore)
{
    for (const QString &nome : campi)
        Lega(dataSet.fieldByName(nome), gestore);
}

void LegamiCampi::Stacca(Field &campo)
{
    Legame *legame = trova(campo);
    if (legame == nullptr || legame->id == 0)
        return;
    campo.onChange().detach(legame->id);
    legame->id = 0;
}

void LegamiCampi::Riattacca(Field &campo)
{
    Legame *legame = trova(campo);
    if (legame == nullptr || legame->id != 0)
        return;
    legame->id = campo.onChange().attach(legame->gestore);
}

bool LegamiCampi::Legato(const Field &campo) const
{
    return trova(campo) != nullptr;
}

bool LegamiCampi::Attaccato(const Field &campo) const
{
    const Legame *legame = trova(campo);
    return legame != nullptr && legame->id != 0;
}

void LegamiCampi::Sciogli(Field &campo)
{
    Stacca(campo);
    m_legami.erase(&campo);
}

void LegamiCampi::SciogliTabella(const ClientDataSet &dataSet)
{
    for (auto it = m_legami.begin(); it != m_legami.end();) {
        if (it->second.dataSet != &dataSet) {
            ++it;
            continue;
        }
        if (it->second.id != 0 && dataSet.findField(it->second.nome) == it->first)
            const_cast<Field *>(it->first)->onChange().detach(it->second.id);
        // The entry goes even if its field object has been replaced; erase returns the next
        // position, so the loop does not advance by itself.
        it = m_legami.erase(it);
    }
}

LegamiCampi::Legame *LegamiCampi::trova(const Field &campo)
{
    const auto it = m_legami.find(&campo);
    return it == m_legami.end() ? nullptr : &it->second;
}

const LegamiCampi::Legame *LegamiCampi::trova(const Field &campo) const
{
    const auto it = m_legami.find(&campo);
    return it == m_legami.end() ? nullptr : &it->second;
}

GestoriStaccati::GestoriStaccati(LegamiCampi &legami, std::initializer_list<Field *> campi)
    : m_legami(legami)
{
    m_staccati.reserve(campi.size());
    for (Field *campo : campi) {
        // Only a handler attached at this moment is recorded. With two nested guards on one field
        // the inner one records nothing, and the outer one reattaches it at its own end.
        if (campo != nullptr && m_legami.Attaccato(*campo)) {
            m_legami.Stacca(*campo);
            m_staccati.push_back(campo);
        }
    }
}

GestoriStaccati::~GestoriStaccati()
{
    for (Field *campo : m_staccati)
        m_legami.Riattacca(*campo);
}
