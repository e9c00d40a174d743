#pragma once

#include <QIcon>

// The framework's button glyphs by the index the screens use (`ilBtn`): 0 close, 1 insert,
// 2 edit, 3 delete, 4 refresh, 5 view details, 7 save, 8 OK/pick/post, 9 cancel,
// 10 print preview, 12 layout, 13 this month/today, 14 previous, 15 next, 17 filter.
// Drawn for the project (glyphs/*.svg), with a grey copy for the disabled state. An unknown
// index gives an empty icon.
QIcon KvGlyph(int index);
