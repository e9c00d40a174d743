#pragma once

#include "DataDtlForm.h"

#include <QVariant>
#include <array>

class QGroupBox;
class QLineEdit;
class QModelIndex;
class QTableView;
class QToolButton;
class TKvDatasetModel;

// "Data Level Akses": the user levels and, beside them, the rights grid of the selected level
// (one row per menu id, five check boxes). Levels 1 (Administrator) and 2 (Kasir) come with the
// database and can be neither changed nor deleted.
//
// The rights grid is read-only until "Setting Hak Akses" switches it into editing mode, which
// is refused for level 1 and for the logged-in user's own level: nobody raises his own rights,
// and the administrator level always keeps all of them.
class TfrmDataUserLevel : public TfrmDataDtl {
    Q_OBJECT
public:
    static constexpr int MenuId = 2;

    explicit TfrmDataUserLevel(QWidget* parent = nullptr);
    ~TfrmDataUserLevel() override;

    QLineEdit* edtNama = nullptr;
    QGroupBox* grpHakAkses = nullptr;
    QToolButton* btnSettingHak = nullptr;
    QAction* _SettingHak = nullptr; // "Setting Hak Akses" / "Selesai Setting"
    TKvDataset* qryHakAkses = nullptr;
    TKvDatasetModel* dsHakAkses = nullptr;
    QTableView* dbgHakAkses = nullptr;

    // The right columns of user_hakakses in grid order, as the grid titles them.
    static const std::array<QString, 5>& RightFields();

    // True while the rights grid is editable.
    bool settingHak() const { return m_settingHak; }

    void InsertExecute() override;
    void EditExecute() override;
    void DeleteExecute() override;
    void SettingHakExecute();

protected:
    void BeforePost() override;
    void AfterPost() override;
    void UpdateActions() override;
    // The built-in levels are never deleted.
    void OnDelete() override;

private:
    void buildRightsGrid();
    // The selected level's id; 0 while a new level is being added or the list is empty.
    int currentLevel() const;
    // Follows the selected level: its rights in the grid, editing mode left on a change.
    void levelChanged();
    void loadRights(int level);
    void setSettingHak(bool on);
    void rightCellClicked(const QModelIndex& index);
    void rightRowDoubleClicked(const QModelIndex& index);
    void rightHeaderClicked(int section);
    // Flips the right columns cols of grid row row (1 - value) and writes the row at once.
    void flipRights(int row, const QList<int>& cols);
    bool isRightColumn(int col) const;

    QString m_rightsSQL;
    int m_gridLevel = -1;
    bool m_settingHak = false;
    // Per right column: what a click on its title sets for the whole level next.
    std::array<bool, 5> m_columnSwitch{};
};

// The main menu's "Level Pengguna": the list as a child window, one at a time.
void ShowDataUserLevel();

// A picked level; idlevel is null when nothing was picked.
struct TUserLevelPick {
    QVariant idlevel;
    QString namalevel;
    bool isNull() const { return idlevel.isNull(); }
};

// The level picker: keyword into the search box, or "NewData" to start on a new level.
TUserLevelPick PickUserLevel(const QString& keyword = QString());
