#pragma once

// Presents every frame drawn as a plain rule (a horizontal or vertical line)
// to screen readers as an unnamed separator, which they pass over, rather
// than as the bordered pane Qt makes of any frame. Safe to call repeatedly;
// call it before the first rule is shown.
void InstallRuleAccessibility();
