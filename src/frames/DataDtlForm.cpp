/*
 * Adds a detail panel to the list screen for adding, changing and deleting rows of qryDaftar.
 * Edits are bound to fields through m_links, which writes them into the row on Post and rereads
 * them on Cancel. The dataset's stateChanged signal drives the panel's visibility, the enabling of
 * its buttons and the focus on its first edit. Closing, Esc and moving to another grid row all go
 * through Post or Cancel while a row is edited.
 */
#include "DataDtlForm.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvExceptions.h"
#include "KvFieldLinks.h"
#include "KvIcons.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TfrmDataDtl::TfrmDataDtl(QWidget* parent) : TfrmData(parent) {
    m_links = new TKvFieldLinks(qryDaftar, this);
    m_links->setObjectName(QStringLiteral("lnkDaftar"));

    pnlDetail = new QFrame(this);
    pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
    pnlDetail->setFrameShape(QFrame::StyledPanel);
    pnlDetail->setMinimumWidth(300);
    auto* detail = new QVBoxLayout(pnlDetail);
    detail->setContentsMargins(8, 8, 8, 8);
    detail->setSpacing(6);

    pnlDtl = new QFrame(pnlDetail);
    pnlDtl->setObjectName(QStringLiteral("pnlDtl"));
    m_form = new QFormLayout(pnlDtl);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    detail->addWidget(pnlDtl);

    pnlPostCancel = new QFrame(pnlDetail);
    pnlPostCancel->setObjectName(QStringLiteral("pnlPostCancel"));
    auto* postCancel = new QHBoxLayout(pnlPostCancel);
    postCancel->setContentsMargins(0, 4, 0, 0);
    postCancel->setSpacing(4);
    postCancel->addStretch();

    actPost = new QAction(QStringLiteral("Simpan"), this);
    actPost->setObjectName(QStringLiteral("actPost"));
    actPost->setIcon(KvGlyph(8));
    actPost->setToolTip(QStringLiteral("Simpan"));
    actPost->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Ctrl+S reaches this action only while the focus is inside this screen, so screens open side
    // by side as child windows do not share it.
    actPost->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actPost);
    ConnectCommand(actPost, this, [this] { Post(); });
    actCancel = new QAction(QStringLiteral("Batal"), this);
    actCancel->setObjectName(QStringLiteral("actCancel"));
    actCancel->setIcon(KvGlyph(9));
    actCancel->setToolTip(QStringLiteral("Batal"));
    addAction(actCancel);
    ConnectCommand(actCancel, this, [this] { Cancel(); });

    // The pointer in each tuple lets the loop store the new button in btnPost or btnCancel. The
    // name "btnPost" is also what Enter on the last control looks for.
    for (auto [button, action, name] :
         {std::tuple{&btnPost, actPost, "btnPost"}, std::tuple{&btnCancel, actCancel, "btnCancel"}}) {
        auto* b = new QToolButton(pnlPostCancel);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(action);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(36, 30);
        postCancel->addWidget(b);
        *button = b;
    }
    // The buttons stand 82 and 42 pixels from the panel's right edge.
    postCancel->addSpacing(2);
    detail->addWidget(pnlPostCancel);
    detail->addStretch();

    bodyLayout()->addWidget(pnlDetail);

    connect(qryDaftar, &TKvDataset::stateChanged, this, [this](TKvDataset::State s) { stateChanged(s); });
    // The connection covers only later changes, so the current state is applied once here.
    stateChanged(qryDaftar->state());
}

TfrmDataDtl::~TfrmDataDtl() {
    // Cuts the signal before the base class's destructor runs, so no state change reaches
    // stateChanged once this part of the object is gone.
    disconnect(qryDaftar, nullptr, this, nullptr);
}

QWidget* TfrmDataDtl::AddDetailEdit(const QString& label, QWidget* edit, const QString& field) {
    edit->setParent(pnlDtl);
    if (label.isEmpty()) {
        m_form->addRow(edit);
    } else {
        auto* l = new QLabel(label, pnlDtl);
        // The label is named after the edit without its first three characters, so "edtNama" gets
        // "lblNama".
        if (!edit->objectName().isEmpty())
            l->setObjectName(QStringLiteral("lbl") + edit->objectName().mid(3));
        l->setBuddy(edit);
        m_form->addRow(l, edit);
    }
    if (!field.isEmpty())
        m_links->bind(edit, field);
    return edit;
}

void TfrmDataDtl::SetDetailVisibleWhileBrowsing(bool on) {
    m_detailBrowseVisible = on;
    stateChanged(qryDaftar->state());
}

// --- editing cycle -------------------------------------------------------------------------

void TfrmDataDtl::InsertExecute() {
    TfrmData::InsertExecute();
    StartNewRow();
}

void TfrmDataDtl::StartNewRow() {
    // A row still being edited is posted first; if that post throws, no new row is inserted.
    PostEdits();
    if (!qryDaftar->active())
        OpenList();
    qryDaftar->insert();
}

void TfrmDataDtl::EditExecute() {
    TfrmData::EditExecute();
    qryDaftar->edit();
}

void TfrmDataDtl::OnDelete() {
    qryDaftar->deleteRecord();
}

void TfrmDataDtl::DeleteExecute() {
    TfrmData::DeleteExecute();
    try {
        OnDelete();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // A translated error has already been shown, so it becomes EAbort and is not reported
        // again. Totals and actions are updated only after a delete that went through.
        if (TranslateDBError(qryDaftar, e))
            throw EAbort();
        throw;
    }
    GetTotal();
    UpdateActions();
}

void TfrmDataDtl::PostEdits() {
    Post();
}

void TfrmDataDtl::Post() {
    // Returns at once when no row is being edited, so PostEdits and saveChanges may call it at any
    // time.
    if (!editing())
        return;
    // The edits' values go into the row before BeforePost, so its checks see what the user typed.
    m_links->updateRecord();
    BeforePost();
    try {
        qryDaftar->post();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The row stays in its state for correction; the message is the only report, and it
        // names a refused value's field as the detail labels it.
        if (TranslateDBError(qryDaftar, e, [this](const QString& column) {
                // Maps a refused column to its detail label without the accelerator, e.g. "&Nama"
                // to "Nama"; empty when the column has no labelled edit.
                auto* label = qobject_cast<QLabel*>(m_form->labelForField(m_links->editOf(column)));
                return label ? label->text().remove(QLatin1Char('&')) : QString();
            }))
            throw EAbort();
        throw;
    }
    AfterPost();
}

void TfrmDataDtl::Cancel() {
    qryDaftar->cancel();
    m_links->refresh();
}

void TfrmDataDtl::AfterPost() {
    tmrCari->stop();
    // The keyword goes first, so that the new row is found again even if it does not match it.
    if (!edtKeyword->text().isEmpty()) {
        edtKeyword->clear();
        qryDaftar->setKeywordFilter(QString());
    }
    RereadList(0);
}

void TfrmDataDtl::EditingStarted() {
    if (QWidget* w = firstDetailEdit())
        w->setFocus(Qt::OtherFocusReason);
}

QWidget* TfrmDataDtl::firstDetailEdit() const {
    // The walk starts just after pnlDtl and stops on coming back to that first widget, or after
    // 1000 steps.
    QWidget* first = pnlDtl->nextInFocusChain();
    QWidget* w = first;
    // Walk the focus chain from pnlDtl: the first focusable, writable edit inside it.
    for (int guard = 0; w && guard < 1000; ++guard, w = w->nextInFocusChain()) {
        if (!pnlDtl->isAncestorOf(w)) {
            if (guard > 0 && w == first)
                break;
            continue;
        }
        if (!w->isEnabled() || w->focusPolicy() == Qt::NoFocus || w->isHidden())
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly())
            continue;
        if (auto* e = qobject_cast<QPlainTextEdit*>(w); e && e->isReadOnly())
            continue;
        // Push and tool buttons, such as pickers, do not count as edits, but check boxes and radio
        // buttons do.
        if (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QCheckBox*>(w) &&
            !qobject_cast<QRadioButton*>(w))
            continue;
        return w;
    }
    return nullptr;
}

void TfrmDataDtl::stateChanged(TKvDataset::State state) {
    const bool on = state == TKvDataset::dsEdit || state == TKvDataset::dsInsert;
    // While adding or changing, the panel always shows; while browsing, only when
    // SetDetailVisibleWhileBrowsing left it on.
    pnlDetail->setVisible(on || m_detailBrowseVisible);
    m_links->applyState();
    // Buttons of the detail (pickers beside edits) work only on a row being edited.
    for (QAbstractButton* b : pnlDtl->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            continue;
        b->setEnabled(on);
    }
    actPost->setEnabled(on);
    actCancel->setEnabled(on);
    UpdateActions();
    if (on)
        EditingStarted();
}

void TfrmDataDtl::UpdateActions() {
    TfrmData::UpdateActions();
    // The list's own rule for printing: any non-empty list (the right is tested when it runs).
    _Cetak->setEnabled(qryDaftar->active() && !qryDaftar->isEmpty());
}

void TfrmDataDtl::closeButtonClicked() {
    // With nothing changed, ConfirmClose is true at once and the row is still being edited, so it
    // is cancelled. After a successful Ya or after Tidak, the row is no longer edited and Cancel
    // is skipped. Batal keeps the edit.
    if (editing()) {
        if (ConfirmClose() && editing())
            Cancel();
        return;
    }
    TfrmData::closeButtonClicked();
}

bool TfrmDataDtl::hasUnsavedChanges() const {
    return editing() && m_links->isModified();
}

bool TfrmDataDtl::saveChanges() {
    // EAbort means the failure was already shown. Returns true only when the dataset has left the
    // edit state.
    try {
        Post();
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        ReportException(qryDaftar, e);
        return false;
    }
    return !editing();
}

void TfrmDataDtl::discardChanges() {
    Cancel();
}

void TfrmDataDtl::gridRowChanged(int row) {
    if (editing() && row != qryDaftar->recNo()) {
        // Leaving the row posts it, validated like Simpan; if that fails the grid goes back.
        try {
            Post();
        } catch (...) {
            // Once the current event is done, the grid goes back to the row still being edited, if
            // that row is within the model. The exception is rethrown for the caller to report.
            QTimer::singleShot(0, this, [this] {
                const int cur = qryDaftar->recNo();
                if (cur >= 0 && cur < dsDaftar->rowCount())
                    dbgDaftar->selectRow(cur);
            });
            throw;
        }
    }
    TfrmData::gridRowChanged(row);
}
