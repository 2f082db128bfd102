// Stand-ins for the menu commands and the search field until the commands are built: each
// slot exists, so the menus connect by name, and does nothing yet.

#include "quillora.h"

void Quillora::GlyphSearch(GtextInput *, QString) {}
void Quillora::NewProject(QString *const *, uint32_t) {}
void Quillora::OpenProject(QString *const *, uint32_t) {}
void Quillora::OpenImage(QString *const *, uint32_t) {}
void Quillora::OpenPdf(QString *const *, uint32_t) {}
void Quillora::on_actionNew_Project_triggered() {}
void Quillora::on_actionOpen_Project_triggered() {}
void Quillora::on_actionSave_Project_triggered() {}
void Quillora::on_actionAbout_Quillora_triggered() {}
void Quillora::on_actionIdentifyGlyph_triggered() {}
void Quillora::on_actionRecognizeWords_triggered() {}
void Quillora::on_actionCreateTranslations_triggered() {}
void Quillora::on_actionTranslateMultipleLanguages_triggered() {}
void Quillora::on_actionEraseText_triggered() {}
void Quillora::on_actionTranslateDocument_triggered() {}
void Quillora::on_actionSearchHieroglyphs_triggered() {}
void Quillora::on_actionAddImage_triggered() {}
void Quillora::on_actionRemoveImage_triggered() {}
void Quillora::on_actionViewGlyphs_triggered() {}
void Quillora::on_actionViewWords_triggered() {}
void Quillora::on_actionViewTranslations_triggered() {}
void Quillora::on_actionViewErase_triggered() {}
void Quillora::on_actionExportAsImage_triggered() {}
void Quillora::on_actionExportAsHTML_triggered() {}
void Quillora::on_actionExportAsPDF_triggered() {}
void Quillora::on_actionSoftware_Update_triggered() {}
void Quillora::on_actionNorvaneAccount_triggered() {}
void Quillora::on_actionPublish_HTML_triggered() {}
void Quillora::on_actionClose_Project_triggered() {}
void Quillora::on_actionGoogle_Translate_triggered() {}
void Quillora::on_actionMicrosoft_Bing_triggered() {}
void Quillora::on_actionOpenPdf_triggered() {}
