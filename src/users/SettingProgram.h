#pragma once

#include "DialogForm.h"

#include <QByteArray>
#include <QImage>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class TKvDataset;
class TKvDatasetModel;
struct TPosSettings;

// "Setting Program": the company profile printed on every report and receipt (name, address,
// phone, fax, logo), the prefixes of the document numbers, and the till's scale labels and cash
// drawer.
class TfrmSettingProgram : public TfrmDialog {
    Q_OBJECT
public:
    static constexpr int MenuId = 3;

    // Makes sure every numbering row exists, then opens the prefix list.
    explicit TfrmSettingProgram(QWidget* parent = nullptr);
    ~TfrmSettingProgram() override;

    QTabWidget* pgcSetting = nullptr;
    QWidget* tsPerusahaan = nullptr;
    QWidget* tsNota = nullptr;
    QWidget* tsPOS = nullptr;

    QLineEdit* edtNamaKantor = nullptr;
    QPlainTextEdit* mmoAlamatKantor = nullptr; // Enter moves on instead of breaking the line
    QLineEdit* edtTelpKantor = nullptr;
    QLineEdit* edtFaxKantor = nullptr;
    QFrame* pnlLogo = nullptr;
    QLabel* imgLogo = nullptr; // a click on the picture or on lblLogo chooses another one
    QLabel* lblLogo = nullptr;
    QPushButton* btnHapusFoto = nullptr;
    QCheckBox* chkFormatSistem = nullptr;  // numbers and dates as the system shows them
    QCheckBox* chkMenuSederhana = nullptr; // the short main menu

    TKvDataset* qryNota = nullptr; // tempnomor; only prefix is edited
    TKvDatasetModel* dsNota = nullptr;
    QTableView* dbgNota = nullptr;

    // The "POS" page: how scale labels are read and where the cash drawer hangs.
    QCheckBox* chkLabelTimbangan = nullptr;
    QLineEdit* edtAwalanDari = nullptr;
    QLineEdit* edtAwalanSampai = nullptr;
    QSpinBox* spnDigitKode = nullptr;
    QSpinBox* spnDigitNilai = nullptr;
    QComboBox* cbbNilaiLabel = nullptr;  // "Berat (gram)" or "Harga"
    QLineEdit* edtPrinterLaci = nullptr; // print queue; empty: no drawer
    QLineEdit* edtKodeLaci = nullptr;    // the kick bytes as decimal numbers

    // Re-reads the stored profile into memory and fills the inputs and the logo from it.
    void LoadProfile();
    // The picker: the chosen JPEG file becomes the logo; a file that is not one leaves the
    // logo as it was and says why.
    void PilihLogo();
    void HapusLogo();
    // OK: checks the inputs, writes a prefix still being edited, then stores the profile and
    // closes; on failure the profile in memory stays as it was and the dialog stays open.
    void Simpan();

    // The picture the dialog shows as the logo; null when there is none.
    const QImage& logo() const { return m_logo; }

protected:
    bool enterMovesFocus(QWidget* focused) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeButtonClicked() override;
    // Inputs that differ from what LoadProfile showed, or a prefix still being typed.
    bool hasUnsavedChanges() const override;
    void discardChanges() override;

private:
    // The inputs as one text, to tell whether the user changed any of them.
    QString inputSignature() const;
    void buildPerusahaan();
    void buildNota();
    void buildPOS();
    // The "POS" page's settings; on an input that cannot be used, that input is focused and
    // EKvError says why.
    TPosSettings posSettings();
    void setLogo(const QImage& picture, const QByteArray& jpeg);
    // Hands a prefix still in the grid's editor to qryNota.
    void commitNotaEditor();
    // Writes the prefix being edited; the grid stays on its row when the server refuses it.
    void postNota();
    void notaRowChanged(int row);
    // Cuts the grid's signals off from the dialog before its parts go.
    void detachNota();

    QImage m_logo;
    // The JPEG bytes the picture came from, stored as they are so that saving the profile
    // again never re-compresses the logo; empty when it must be encoded.
    QByteArray m_logoJpeg;
    QString m_loadedSignature;
};

// The main menu's "Program": the rights check, then the dialog, modally.
void ShowSettingProgram();
