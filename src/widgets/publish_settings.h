#pragma once

class Prompts;
class PublishPage;
class Publishing;
class SettingsDialog;

// Publishing joined to the settings dialog: its "Publikowanie" page, a child
// of the dialog, and a new location (the files' names, the records' field)
// reaching publishing after OK. The caller opens the page from the dialog's
// button (SettingsDialog::setPublishingOpener).
PublishPage *attachPublishPage(SettingsDialog &dialog, Publishing &publishing, Prompts &prompts);
