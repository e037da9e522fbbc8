/*
 * Keeps the state that layout rules give to named page elements and carries it onto the widgets
 * that show them. Setters store one value and then run applica, which pushes the whole state
 * again, so rules may run before or after a widget is attached. The register creates elements
 * through dichiara, and the other lookups find only names already declared. It also counts nested
 * repaint locks for a layout.
 */
#include "document/registroelementi.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <stdexcept>

void ElementoLayout::setCaption(const QString &caption)
{
    m_caption = caption;
    m_captionImpostata = true;
    applica();
}

void ElementoLayout::setVisibile(bool visibile)
{
    m_visibile = visibile;
    applica();
}

void ElementoLayout::setAbilitato(bool abilitato)
{
    m_abilitato = abilitato;
    applica();
}

void ElementoLayout::setEspansione(bool espanso, bool pulsanteEspandi)
{
    m_espanso = espanso;
    m_pulsanteEspandi = pulsanteEspandi;
    applica();
}

void ElementoLayout::setLarghezza(int larghezza)
{
    m_larghezza = larghezza;
    applica();
}

void ElementoLayout::setTestoRicco(bool testoRicco)
{
    m_testoRicco = testoRicco;
    applica();
}

// A caption that was not set is taken from the widget's own text, so a push button reading
// "Scanner", declared with an empty caption, answers "Scanner" from caption(). State set before
// the widget existed reaches it through the final applica.
void ElementoLayout::collega(QWidget *widget)
{
    m_widget = widget;
    if (widget && !m_captionImpostata && m_caption.isEmpty()) {
        if (auto *gruppo = qobject_cast<QGroupBox *>(widget))
            m_caption = gruppo->title();
        else if (auto *etichetta = qobject_cast<QLabel *>(widget))
            m_caption = etichetta->text();
        else if (auto *pulsante = qobject_cast<QAbstractButton *>(widget))
            m_caption = pulsante->text();
    }
    applica();
}

// Does not run applica: the flag stops it before the widget is touched, while the callbacks still
// receive later changes.
void ElementoLayout::collegaRiferimento(QWidget *widget)
{
    m_widget = widget;
    m_riferimento = true;
}

void ElementoLayout::setApplicaCaption(ApplicaCaption applica)
{
    m_applicaCaption = std::move(applica);
    this->applica();
}

void ElementoLayout::setApplicaStato(ApplicaStato applica)
{
    m_applicaStato = std::move(applica);
    this->applica();
}

void ElementoLayout::applica()
{
    if (m_applicaStato)
        m_applicaStato(*this);
    // An empty caption counts only when setCaption gave it. An element that never had one leaves
    // the text alone.
    const bool lCaption = m_captionImpostata || !m_caption.isEmpty();
    if (m_applicaCaption && lCaption)
        m_applicaCaption(m_caption);
    if (!m_widget || m_riferimento)
        return;
    // A widget not yet placed on its page is not shown as a window of its own.
    if (!m_visibile || !m_widget->isWindow())
        m_widget->setVisible(m_visibile);
    m_widget->setEnabled(m_abilitato);
    if (m_larghezza > 0)
        m_widget->setFixedWidth(m_larghezza);
    // A caption callback takes the place of everything below, the expand state of a group
    // included.
    if (m_applicaCaption || !lCaption)
        return;
    if (auto *gruppo = qobject_cast<QGroupBox *>(m_widget)) {
        gruppo->setTitle(m_caption);
        // A collapsible group shows its content only when expanded.
        if (m_pulsanteEspandi) {
            gruppo->setCheckable(true);
            gruppo->setChecked(m_espanso);
        } else {
            gruppo->setCheckable(false);
        }
    } else if (auto *etichetta = qobject_cast<QLabel *>(m_widget)) {
        etichetta->setText(m_caption);
    } else if (auto *pulsante = qobject_cast<QAbstractButton *>(m_widget)) {
        pulsante->setText(m_caption);
    }
}

// The reference stays good when more elements are declared, because the hash holds shared pointers
// and moves only those.
ElementoLayout &RegistroElementi::operator[](const QString &nome)
{
    const auto it = m_elementi.find(nome);
    if (it == m_elementi.end())
        throw std::logic_error(QStringLiteral("Elemento non dichiarato: %1").arg(nome).toStdString());
    return **it;
}

const ElementoLayout *RegistroElementi::trova(const QString &nome) const
{
    const auto it = m_elementi.constFind(nome);
    return it == m_elementi.constEnd() ? nullptr : it->get();
}

// A second call with the same name returns the same element and may add the caption or widget that
// was missing. The clash test comes before any change, so an exception leaves an existing element
// as it was.
ElementoLayout &RegistroElementi::dichiara(const QString &nome, const QString &caption, QWidget *widget)
{
    auto it = m_elementi.find(nome);
    if (it == m_elementi.end())
        it = m_elementi.insert(nome, std::make_shared<ElementoLayout>(nome));
    ElementoLayout &elemento = **it;
    // One name, one widget: a second widget under a taken name would leave the first out of the rules' reach.
    if (widget && elemento.widget() && elemento.widget() != widget)
        throw std::logic_error(QStringLiteral("Elemento dichiarato due volte: %1").arg(nome).toStdString());
    // Goes before collega, which would otherwise take the widget's text first.
    if (!caption.isEmpty())
        elemento.setCaption(caption);
    if (widget)
        elemento.collega(widget);
    return elemento;
}

QStringList RegistroElementi::nomi() const
{
    // A hash has no defined order, hence the sort.
    QStringList nomi = m_elementi.keys();
    nomi.sort();
    return nomi;
}

// Only the first begin switches painting off: two begins and two ends count 1, 2, 1, 0, and
// painting returns at 0.
void RegistroElementi::iniziaAggiornamento(const QString &cLayout)
{
    if (m_aggiornamenti[cLayout]++ == 0)
        if (QWidget *w = (*this)[cLayout].widget())
            w->setUpdatesEnabled(false);
}

void RegistroElementi::terminaAggiornamento(const QString &cLayout)
{
    auto it = m_aggiornamenti.find(cLayout);
    // An end without a begin is ignored, so the count never drops below zero.
    if (it == m_aggiornamenti.end() || *it == 0)
        return;
    if (--*it == 0)
        if (QWidget *w = (*this)[cLayout].widget())
            w->setUpdatesEnabled(true);
}

int RegistroElementi::aggiornamentiAperti() const
{
    int n = 0;
    for (int v : m_aggiornamenti)
        n += v;
    return n;
}
