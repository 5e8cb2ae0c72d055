#pragma once

// Makes every line indicator (LedWidget) one accessible object: named after
// its line ("Input 11", "Output 5"), its value "on" or "off", checked while
// lit. An output is a checkable button whose press and toggle actions work as
// a click; an input is a read-only indicator without actions. Lamp and number
// are drawn parts of it, not objects of their own. Installed once per process.
void installLampAccessibility();
