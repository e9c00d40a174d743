#pragma once

#include "BarangRecord.h"
#include "DataForm.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// "Cari Barang": the goods search, a modal pick over the goods per warehouse and price tier
// with their selling price and stock. Each caller narrows the list, or replaces it, with a
// suffix to its statement (CariBarangSQL). The list is only picked from: no command changes it.
class TfrmCariBarang : public TfrmData {
    Q_OBJECT
public:
    explicit TfrmCariBarang(const QString& suffix = QString(), QWidget* parent = nullptr);

    // Readies the screen as the modal pick shows it: pick mode, keyword in the search box
    // (any text, "NewData" included: nothing is added here), list open on its first row, focus
    // in the search box. Errors (a caller's suffix the server refuses) propagate.
    void StartSearch(const QString& keyword);

    // The modal pick: StartSearch, centred on the main window, shown modally; the chosen row's
    // fields by name, or an empty map when cancelled. Frees form. A list the server refuses to
    // read throws (the database error) before anything shows, so that a caller may say what
    // went wrong in its own words; otherwise its command reports it.
    static QVariantMap ExecSearch(TfrmCariBarang* form, const QString& keyword, const QStringList& fields);

protected:
    // For searches over other lists with the same keys and look (the document-line search).
    TfrmCariBarang(const char* objectName, const QString& sql, const QList<TKvColumn>& columns,
                   QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void AfterOpen() override;

private:
    void setUpSearch();
};

// The goods search with keyword in its search box and suffix after its statement; the chosen
// row as a record, or a record with an empty key when nothing was chosen. Throws when the
// statement fails (ExecSearch).
TBarangRecord CariBarang(const QString& keyword = QString(), const QString& suffix = QString());
