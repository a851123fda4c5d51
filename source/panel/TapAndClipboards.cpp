#include "../editor/Editor.h"

// Tap tempo and the clipboards are not wired yet.
void TessaroEditor::doTap() {}

void TessaroEditor::copyPad() {}

void TessaroEditor::pastePad() {}

void TessaroEditor::clearTrack() {}

void TessaroEditor::copyOrPastePattern() {}
