#pragma once

#include "KvDataset.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QWidget;

// Ties plain edits to fields of a dataset, in place of data-aware controls: each bound edit
// shows the current record's value (the edit buffer while editing), writes what the user
// changes back into the edit buffer, and is read-only while the dataset browses.
//
// Kinds of edits and how they hold the value:
// - QLineEdit: text; numbers in their edit format while editing and display format otherwise,
//   read with ParseUserNumber (updateRecord refuses bad text with EConvertError and focuses the
//   edit); an empty text stores null (for a string field: the empty text, once the user changed it).
// - QPlainTextEdit: text.
// - QComboBox: the current item's data when items carry data (a lookup), else its text; an
//   editable combo stores its text. No matching item shows no selection.
// - QCheckBox: 1 or 0; a null value shows unchecked.
// - QDateEdit / QDateTimeEdit: the date (and time); null shows empty while browsing and the
//   current date and time while editing, written into the field before post. A date that may
//   stay unknown (setNullable) shows empty while editing too, keeps null until the user sets a
//   date, and Delete or Backspace empties it again.
//
// Each bound edit carries the dynamic properties "kvField" (field name) and "kvLinks" (this
// object), so routines such as SetEditKey find the field of an edit.
class TKvFieldLinks : public QObject {
    Q_OBJECT
public:
    explicit TKvFieldLinks(TKvDataset* dataset, QObject* parent = nullptr);
    ~TKvFieldLinks() override;

    TKvDataset* dataset() const { return m_ds; }

    // Binds edit (one of the kinds above) to field; a second bind of the same edit rebinds it.
    void bind(QWidget* edit, const QString& field);
    void unbind(QWidget* edit);
    // The bound date edit may stay empty: no date is put in for the user (a birth date that
    // is not known must not become today's).
    void setNullable(QWidget* edit, bool on = true);
    QList<QWidget*> edits() const;
    QString fieldOf(const QWidget* edit) const;
    QWidget* editOf(const QString& field) const;
    // The links an edit is bound by, or null.
    static TKvFieldLinks* linksOf(const QWidget* edit);

    // Shows the current record's values in every edit.
    void refresh();
    // Writes every edit's value into the edit buffer (only where it differs), as before a post.
    void updateRecord();
    // Writable look while the dataset edits or inserts, read-only otherwise; follows the
    // dataset's state by itself, callable to re-apply after enabling or disabling edits.
    void applyState();
    bool editing() const;
    // Whether the user changed a bound edit (or picked into one, SetEditKey) since the dataset
    // last went into or out of add or change state.
    bool isModified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }

    // The colour of a writable edit.
    static QColor editColor();

protected:
    // The numeric keypad's decimal key in a number edit types the locale's decimal separator.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Link {
        QPointer<QWidget> edit;
        QString field;
    };
    void show(const Link& link);
    void write(const Link& link);
    void setWritable(QWidget* edit, bool writable);
    void userChanged(QWidget* edit);
    int fieldIndex(const Link& link) const;
    Link* find(const QWidget* edit);

    QPointer<TKvDataset> m_ds;
    QList<Link> m_links;
    bool m_loading = false;
    bool m_modified = false;
};
