#pragma once

#include "BaseForm.h"

#include <QString>
#include <QUrl>

class QAction;
class QTextBrowser;
class QToolButton;

// "Panduan Pengguna": the user guide, Markdown pages with their pictures kept in a folder beside
// the program, read in a window of its own that follows the links between the pages. Not modal,
// so that the user can keep it open beside the screen it explains.
class TfrmPanduan : public TfrmBase {
    Q_OBJECT
public:
    // folder holds the guide; its first page is PanduanFirstPage.
    explicit TfrmPanduan(const QString& folder, QWidget* parent = nullptr);

    QToolButton* btnKembali = nullptr;
    QToolButton* btnMaju = nullptr;
    QToolButton* btnDaftarIsi = nullptr;
    QTextBrowser* txtPanduan = nullptr;

    QAction* _Kembali = nullptr;   // Alt+Left
    QAction* _Maju = nullptr;      // Alt+Right
    QAction* _DaftarIsi = nullptr; // Alt+Home

    // Shows a page of the guide by its file name inside the folder ("kasir.md").
    void OpenPage(const QString& page);
    // The page shown, as a file URL.
    QUrl currentPage() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Pictures wider than the page are shown at the page's width, never wider than they are.
    void fitImages();

    QString m_folder;
    int m_fittedWidth = -1;
};

// The guide's first page, with links to the others.
inline constexpr const char* PanduanFirstPage = "index.md";

// Where the program keeps the guide: the folder "panduan" beside it (the build copies it there
// from the sources, and an installation puts it there as it puts the report templates).
QString PanduanDir();

// Opens the guide in folder, or brings its open window to the front. Without the guide there a
// warning says where it was looked for, and nothing opens.
void ShowPanduan(QWidget* parent = nullptr, const QString& folder = PanduanDir());
