/*
 * Shows the user guide in a window of its own: a QTextBrowser loads Markdown pages from a folder,
 * and Back, Forward and Contents actions are wired to the browser's history. The browser's
 * backwardAvailable and forwardAvailable signals turn the two history actions on and off. Each
 * source change and each resize calls fitImages, which scales pictures down to the width the page
 * has left. m_fittedWidth keeps the last width fitted, and a new page resets it to -1. ShowPanduan
 * opens at most one window at a time and checks that the first page exists before it builds one.
 */
#include "Panduan.h"

#include "KvComponents.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "MenuIcons.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QToolButton>

namespace {

// Points to the guide window that is open now. QPointer becomes null when the window is destroyed,
// which WA_DeleteOnClose does on closing, so the next ShowPanduan builds a new window.
QPointer<TfrmPanduan> s_open;

QToolButton* navButton(QWidget* parent, QAction* action) {
    auto* b = new QToolButton(parent);
    // The action's object name without its first character, so "_Kembali" gives "btnKembali",
    // which matches the member names.
    b->setObjectName(QStringLiteral("btn") + action->objectName().mid(1));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    // Enter in the page follows the link under the keyboard cursor; it never presses these.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The action is owned by and added to the window, so with WindowShortcut its key works anywhere in
// that window. The tooltip shows the caption with the key in the platform's notation, for example
// "Kembali (Alt+Left)".
QAction* navAction(QWidget* owner, const char* name, const QString& caption, QStyle::StandardPixmap icon,
                   const QKeySequence& key) {
    auto* a = new QAction(owner->style()->standardIcon(icon), caption, owner);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    a->setToolTip(QStringLiteral("%1 (%2)").arg(caption, key.toString(QKeySequence::NativeText)));
    owner->addAction(a);
    return a;
}

} // namespace

TfrmPanduan::TfrmPanduan(const QString& folder, QWidget* parent) : TfrmBase(parent), m_folder(folder) {
    setObjectName(QStringLiteral("frmPanduan"));
    SetTitle(QStringLiteral("Panduan Pengguna"), MenuIcon(QStringLiteral("_Panduan")));
    // Adds maximize and minimize buttons so the guide can be sized like an ordinary window.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setMinimumSize(640, 480);
    resize(1000, 720);

    _Kembali = navAction(this, "_Kembali", QStringLiteral("Kembali"), QStyle::SP_ArrowBack,
                         QKeySequence(Qt::ALT | Qt::Key_Left));
    _Maju = navAction(this, "_Maju", QStringLiteral("Maju"), QStyle::SP_ArrowForward,
                      QKeySequence(Qt::ALT | Qt::Key_Right));
    _DaftarIsi = navAction(this, "_DaftarIsi", QStringLiteral("Daftar Isi"), QStyle::SP_DirHomeIcon,
                           QKeySequence(Qt::ALT | Qt::Key_Home));

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlNavigasi"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 4, 6, 4);
    btnKembali = navButton(bar, _Kembali);
    btnMaju = navButton(bar, _Maju);
    btnDaftarIsi = navButton(bar, _DaftarIsi);
    barLayout->addWidget(btnKembali);
    barLayout->addWidget(btnMaju);
    barLayout->addWidget(btnDaftarIsi);
    barLayout->addStretch();
    clientLayout()->addWidget(bar);

    txtPanduan = new QTextBrowser(this);
    txtPanduan->setObjectName(QStringLiteral("txtPanduan"));
    // Links between pages open inside the browser, while links to outside addresses are handed to
    // the system.
    txtPanduan->setOpenLinks(true);
    txtPanduan->setOpenExternalLinks(true);
    // Relative page and picture names are resolved against the guide folder.
    txtPanduan->setSearchPaths({folder});
    txtPanduan->document()->setDocumentMargin(16);
    txtPanduan->document()->setUndoRedoEnabled(false);
    QFont text = txtPanduan->font();
    text.setPointSizeF(text.pointSizeF() + 1);
    txtPanduan->setFont(text);
    clientLayout()->addWidget(txtPanduan, 1);

    // Off until the browser reports a history step; the two connections below then keep them in
    // step with the history.
    _Kembali->setEnabled(false);
    _Maju->setEnabled(false);
    connect(txtPanduan, &QTextBrowser::backwardAvailable, _Kembali, &QAction::setEnabled);
    connect(txtPanduan, &QTextBrowser::forwardAvailable, _Maju, &QAction::setEnabled);
    connect(_Kembali, &QAction::triggered, txtPanduan, &QTextBrowser::backward);
    connect(_Maju, &QAction::triggered, txtPanduan, &QTextBrowser::forward);
    connect(_DaftarIsi, &QAction::triggered, this,
            [this] { OpenPage(QString::fromLatin1(PanduanFirstPage)); });
    // A new page brings new pictures. Resetting the fitted width makes fitImages rescale them even
    // when the viewport width has not changed.
    connect(txtPanduan, &QTextBrowser::sourceChanged, this, [this] {
        m_fittedWidth = -1;
        fitImages();
    });

    OpenPage(QString::fromLatin1(PanduanFirstPage));
    txtPanduan->setFocus();
}

// The page name is relative to the guide folder. Loading it as MarkdownResource renders the file
// as Markdown.
void TfrmPanduan::OpenPage(const QString& page) {
    txtPanduan->setSource(QUrl::fromLocalFile(QDir(m_folder).absoluteFilePath(page)),
                          QTextDocument::MarkdownResource);
}

QUrl TfrmPanduan::currentPage() const {
    return txtPanduan->source();
}

// Every size change asks for a refit; fitImages returns early when the usable width is the same as
// before.
void TfrmPanduan::resizeEvent(QResizeEvent* event) {
    TfrmBase::resizeEvent(event);
    fitImages();
}

void TfrmPanduan::fitImages() {
    QTextDocument* doc = txtPanduan->document();
    // The room inside the page, leaving space for a scroll bar that may come.
    const int room = txtPanduan->viewport()->width() - int(2 * doc->documentMargin()) -
                     txtPanduan->verticalScrollBar()->sizeHint().width();
    // Stops when there is no room at all, or when the pictures already fit this width. Example: a
    // 900-pixel viewport with a margin of 16 and a 15-pixel scroll bar gives 900 - 32 - 15 = 853.
    if (room <= 0 || room == m_fittedWidth)
        return;
    m_fittedWidth = room;

    // Positions are collected first and changed afterwards, because setting a char format while
    // walking the blocks would change the fragments being iterated.
    struct Picture {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                pictures.append(
                    {fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    // The picture is looked up in the document's cache first. If it is not there, it is loaded
    // through the browser, which uses the search paths, and then cached so the next pass finds it.
    for (Picture& p : pictures) {
        const QUrl name(p.format.name());
        QVariant resource = doc->resource(QTextDocument::ImageResource, name);
        if (!resource.isValid()) {
            resource = txtPanduan->loadResource(QTextDocument::ImageResource, name);
            if (resource.isValid())
                doc->addResource(QTextDocument::ImageResource, name, resource);
        }
        // The resource may come as a QImage, a QPixmap or raw file bytes; each is turned into a
        // QImage so its natural size can be read.
        QImage image;
        if (resource.typeId() == QMetaType::QImage)
            image = resource.value<QImage>();
        else if (resource.typeId() == QMetaType::QPixmap)
            image = resource.value<QPixmap>().toImage();
        else
            image = QImage::fromData(resource.toByteArray());
        // A picture that cannot be read keeps its format unchanged.
        if (image.isNull() || image.width() <= 0)
            continue;
        // Wider pictures shrink to the room and narrower ones keep their own width. The height
        // keeps the ratio: 1200x600 in a room of 853 becomes 853x426.5.
        const int width = std::min(image.width(), room);
        p.format.setWidth(width);
        p.format.setHeight(qreal(image.height()) * width / image.width());
        // Selecting exactly the image fragment and setting its char format changes the size of
        // that one image only.
        QTextCursor cursor(doc);
        cursor.setPosition(p.position);
        cursor.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(p.format);
    }
}

QString PanduanDir() {
    return AppDir() + QStringLiteral("panduan");
}

// If a guide window is already open, it is brought forward instead of opening a second one; the
// folder argument is then not used.
void ShowPanduan(QWidget* parent, const QString& folder) {
    if (s_open) {
        s_open->show();
        s_open->raise();
        s_open->activateWindow();
        return;
    }
    // Without its first page the window would show nothing, so the warning names the expected path
    // with native separators.
    const QString first = QDir(folder).filePath(QString::fromLatin1(PanduanFirstPage));
    if (!QFileInfo(first).isFile()) {
        ShowWarning(QStringLiteral("Panduan pengguna tidak ditemukan: file %1 tidak ada.\r\nSalin folder "
                                   "\"panduan\" ke folder program, atau pasang ulang program.")
                        .arg(QDir::toNativeSeparators(first)));
        return;
    }
    auto* window = new TfrmPanduan(folder, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Reading the guide needs no login: logging out leaves it open.
    SetFormOwner(window, nullptr);
    // Kept before the window is shown, so a later call finds this window.
    s_open = window;
    CentreOnMainForm(window);
    window->show();
    window->raise();
    window->activateWindow();
}
