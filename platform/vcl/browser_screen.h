// The shell's folder browser on the screen: while a browser is open and there is a
// display, a form named "FolderBrowser" shows its window and children (the title,
// the tree, the buttons and edits the browser's callback added), kept in step with
// them. The tree shows the machine's drives and their folders as the shell's tree
// view does: a click or Up and Down select, a double-click, Right and Left
// (numeric + and -) open and close. With no script a person answers the browser on this
// form (the loop runs while it is open); with one the script does.
#pragma once

namespace vcl {

// Connects the browser to the screen; StopBrowserScreen disconnects it.
void StartBrowserScreen();
void StopBrowserScreen();

}  // namespace vcl
