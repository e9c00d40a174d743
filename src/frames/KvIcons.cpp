#include "KvIcons.h"

#include <QApplication>
#include <QStyle>

QIcon KvGlyph(int index) {
    QStyle* s = QApplication::style();
    switch (index) {
    case 0: return s->standardIcon(QStyle::SP_DialogCloseButton);
    case 1: return s->standardIcon(QStyle::SP_FileDialogNewFolder);
    case 2: return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 3: return s->standardIcon(QStyle::SP_TrashIcon);
    case 4: return s->standardIcon(QStyle::SP_BrowserReload);
    case 5: return s->standardIcon(QStyle::SP_FileDialogContentsView);
    case 7: return s->standardIcon(QStyle::SP_DialogSaveButton);
    case 8: return s->standardIcon(QStyle::SP_DialogApplyButton);
    case 9: return s->standardIcon(QStyle::SP_DialogCancelButton);
    case 10: return s->standardIcon(QStyle::SP_FileDialogInfoView);
    case 12: return s->standardIcon(QStyle::SP_FileDialogListView);
    case 13: return s->standardIcon(QStyle::SP_ArrowDown);
    case 14: return s->standardIcon(QStyle::SP_ArrowLeft);
    case 15: return s->standardIcon(QStyle::SP_ArrowRight);
    case 17: return s->standardIcon(QStyle::SP_FileDialogContentsView);
    default: return QIcon();
    }
}
