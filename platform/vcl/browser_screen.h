// The shell's folder browser on the screen: while a browser is open and there is a
// display, a form named "FolderBrowser" shows its window and children (the title,
// the tree with the selected item, the buttons and edits the browser's callback
// added), kept in step after every answer. The answers still come from the script.
#pragma once

namespace vcl {

// Connects the browser to the screen; StopBrowserScreen disconnects it.
void StartBrowserScreen();
void StopBrowserScreen();

}  // namespace vcl
