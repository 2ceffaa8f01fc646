#pragma once

// The texts of publishing (the event log lines, the settings page) are
// Polish in the source; with a language file present they follow the
// person's locale, as the windows' Qt texts do. Installs the translation
// once; later calls do nothing.
void installPublishTexts();
