#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDateTime>
#include <QObject>
#include <functional>

class QTimer;

// The studio companion's exchange on the session bus. A request is the signal "CALL_RI3_TO_DOZAZEVERUD" (clients
// and owners) or "CALL_RI3_TO_DOZAZEVERUD_SINGLE" (one consultant) and is remembered; the companion answers by
// calling "CALL_DOZAZEVERUD_TO_RI3" or "CALL_DOZAZEVERUD_TO_RI3_SINGLE" on this object once it wrote the
// exchange file. An answer counts only while a request is pending and not older than its validity, from a
// process of this user, with an exchange file written after the request; it is handed on when no modal
// dialog is open.
class CompagnoStudio : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "it.valtor.CompagnoStudio")
public:
    static constexpr const char *servizio = "it.valtor.Valtor";
    static constexpr const char *percorso = "/CompagnoStudio";
    static constexpr const char *interfaccia = "it.valtor.CompagnoStudio";

    // cartella gives the temporary folder, where the exchange file is written.
    CompagnoStudio(std::function<QString()> cartella, QDBusConnection bus = QDBusConnection::sessionBus(),
        QObject *parent = nullptr);
    ~CompagnoStudio() override;

    // Puts the object on the bus; false when there is no bus or the name is taken.
    bool registra();
    // Sends the request and remembers it.
    void Richiedi(bool lSingolo);

    // The answer accepted: true for one consultant. Set by the main window.
    std::function<void(bool lSingolo)> risposta;
    // Whether the answer can be handed on now; by default when no modal dialog is open.
    std::function<bool()> puoConsegnare;
    int nSecondiValidita = 600;

public slots:
    Q_SCRIPTABLE void CALL_DOZAZEVERUD_TO_RI3();
    Q_SCRIPTABLE void CALL_DOZAZEVERUD_TO_RI3_SINGLE();

private:
    void ricevi(bool lSingolo);
    void consegna();

    std::function<QString()> m_cartella;
    QDBusConnection m_bus;
    QDateTime m_richiesta;
    bool m_lInAttesa = false; // an accepted answer waiting for the modal dialogs to close
    bool m_lSingolo = false;
    QTimer *m_attesa;
};
