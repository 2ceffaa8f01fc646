#pragma once

// The texts of publishing (the event log lines, the settings page) are
// Polish in the source; they follow the program's one language rule
// (language::installTranslations). Installs the translations once; later
// calls do nothing.
void installPublishTexts();
