#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class DataSource;
class QAction;
class QScrollArea;

// A picture drawn as large as its widget allows, keeping its proportions.
class ImmagineProporzionale : public QWidget {
    Q_OBJECT
public:
    explicit ImmagineProporzionale(QWidget *parent = nullptr);
    void setImage(const QImage &immagine);
    const QImage &image() const { return m_immagine; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_immagine;
};

// The viewer of a picture kept in a table field.
class TViewImgForm : public QDialog {
    Q_OBJECT
public:
    explicit TViewImgForm(QWidget *parent = nullptr);

    DataSource *DataSourceTMP = nullptr;
    QString cFieldName;

    QScrollArea *ScrollBoxIMG = nullptr;
    ImmagineProporzionale *cxDBImageIMG = nullptr;
    QAction *Chiudi1 = nullptr;

    // Shows the field's picture (a bitmap or a JPEG picture) and sizes the window: a large picture (800 pixels
    // wide or 600 high) scrolls in the window as it is, a smaller one gets a window of its size plus the frame,
    // at least 250 x 200.
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows the picture of the field of the data source's current record.
void VisualizzaImmagine(DataSource *dataSource, const QString &cFieldName);
