#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

// One named element of a page (a group, an item, a tab, a column, a navigation link): the layout rules set its
// state here; when a widget is attached the state follows onto it.
class ElementoLayout {
public:
    explicit ElementoLayout(const QString &nome)
        : m_nome(nome)
    {
    }

    const QString &nome() const { return m_nome; }
    const QString &caption() const { return m_caption; }
    bool visibile() const { return m_visibile; }
    bool abilitato() const { return m_abilitato; }
    bool espanso() const { return m_espanso; }
    bool pulsanteEspandi() const { return m_pulsanteEspandi; }
    int larghezza() const { return m_larghezza; }
    bool testoRicco() const { return m_testoRicco; }
    QWidget *widget() const { return m_widget; }

    void setCaption(const QString &caption);
    void setVisibile(bool visibile);
    void setAbilitato(bool abilitato);
    // A collapsible group: expanded or not, with or without its expand button.
    void setEspansione(bool espanso, bool pulsanteEspandi);
    void setLarghezza(int larghezza);
    void setTestoRicco(bool testoRicco);

    // Attaches the widget that shows the element; its current state is applied at once. The caption goes to
    // the widget's title, text or label as its kind has one; setCaptionWidget overrides that.
    void collega(QWidget *widget);
    // Attaches a widget whose visibility its container manages (a page of a page control): the element names
    // it, the rules set no state on it.
    void collegaRiferimento(QWidget *widget);
    using ApplicaCaption = std::function<void(const QString &)>;
    void setApplicaCaption(ApplicaCaption applica);
    // For elements that are not widgets of their own (grid columns, tabs): receives every change of state.
    using ApplicaStato = std::function<void(const ElementoLayout &)>;
    void setApplicaStato(ApplicaStato applica);

private:
    void applica();

    QString m_nome;
    QString m_caption;
    // Set by setCaption: an empty caption then clears the widget's text instead of keeping its own.
    bool m_captionImpostata = false;
    bool m_visibile = true;
    bool m_abilitato = true;
    bool m_espanso = true;
    bool m_pulsanteEspandi = false;
    int m_larghezza = -1;
    bool m_testoRicco = false;
    bool m_riferimento = false;
    QPointer<QWidget> m_widget;
    ApplicaCaption m_applicaCaption;
    ApplicaStato m_applicaStato;
};

// The named elements of one document window, found by the names the rules and other subsystems use.
class RegistroElementi {
public:
    // The element of that name; a name no page declared is a fault of the caller (std::logic_error).
    ElementoLayout &operator[](const QString &nome);
    const ElementoLayout *trova(const QString &nome) const;
    bool contiene(const QString &nome) const { return m_elementi.contains(nome); }
    // Declares an element with its initial caption and widget.
    ElementoLayout &dichiara(const QString &nome, const QString &caption, QWidget *widget = nullptr);
    QStringList nomi() const;

    // Begin/end update of a page's layout control: the page is not repainted until the outermost end.
    void iniziaAggiornamento(const QString &cLayout);
    void terminaAggiornamento(const QString &cLayout);
    // Updates begun and not ended, on every layout control.
    int aggiornamentiAperti() const;
    int aggiornamentiAperti(const QString &cLayout) const { return m_aggiornamenti.value(cLayout); }

private:
    QHash<QString, std::shared_ptr<ElementoLayout>> m_elementi;
    QHash<QString, int> m_aggiornamenti;
};

// One layout update for the guard's lifetime: every exit path, an exception included, ends it.
class AggiornamentoLayoutPagina {
public:
    AggiornamentoLayoutPagina(RegistroElementi &elementi, const QString &cLayout)
        : m_elementi(elementi)
        , m_layout(cLayout)
    {
        m_elementi.iniziaAggiornamento(m_layout);
    }
    ~AggiornamentoLayoutPagina() { m_elementi.terminaAggiornamento(m_layout); }
    AggiornamentoLayoutPagina(const AggiornamentoLayoutPagina &) = delete;
    AggiornamentoLayoutPagina &operator=(const AggiornamentoLayoutPagina &) = delete;

private:
    RegistroElementi &m_elementi;
    QString m_layout;
};
