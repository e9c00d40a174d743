#pragma once

#include "BaseForm.h"
#include "Decimal.h"

class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;
class TKvDataset;
class TKvDatasetModel;
class TKvNumberEdit;

// "Reminder Hutang Piutang": the credit purchases still to pay and the credit sales still owed
// whose due date falls within the next days (as the server's date counts them), earliest due
// first, with the days left. Opened from the main menu (menu 29, Ctrl+R) and after login; one
// at a time.
class TfrmReminderHutangPiutang : public TfrmBase {
    Q_OBJECT
public:
    static constexpr int MenuId = 29;
    // The origin of a window opened from the main menu; empty after login.
    static constexpr const char* FromMenu = "MenuUtama";

    explicit TfrmReminderHutangPiutang(QWidget* parent = nullptr);
    ~TfrmReminderHutangPiutang() override;

    QSpinBox* edtLama = nullptr; // "Lama ... hari", default 3
    QPushButton* btnCari = nullptr;
    TKvNumberEdit* edtHutang = nullptr;  // "Total Hutang"
    TKvNumberEdit* edtPiutang = nullptr; // "Total Piutang"
    QToolButton* btnHutang = nullptr;    // ">> Hutang": folds the payables grid
    QToolButton* btnPiutang = nullptr;   // ">> Piutang"
    QTableView* dbgHutang = nullptr;
    QTableView* dbgPiutang = nullptr;
    TKvDataset* qryHutang = nullptr;
    TKvDataset* qryPiutang = nullptr;

    void SetOrigin(const QString& origin) { m_origin = origin; }
    const QString& origin() const { return m_origin; }
    Decimal totalHutang() const { return m_totalHutang; }
    Decimal totalPiutang() const { return m_totalPiutang; }

    // Reads both lists again for edtLama's days; opened after login with nothing due, the
    // window closes itself.
    void Cari();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showList(TKvDataset* ds, const QStringList& labels);

    QString m_origin;
    Decimal m_totalHutang;
    Decimal m_totalPiutang;
    TKvDatasetModel* m_hutangModel = nullptr;
    TKvDatasetModel* m_piutangModel = nullptr;
};

// Checks the view right of menu 29, creates the window once (a second call reads it again and
// brings it to the front), keeps origin, searches and shows it: a maximised child window from
// the menu (origin "MenuUtama"), a plain window over the main window after login.
void ShowReminder(const QString& origin);
