/*
 * Builds the program's windows: the main window first, then each dialog in a fixed order, each
 * recorded in order_ and registered with the main window under its class name. The platform object
 * is wired to the main window as the dialogs' parent and as the target of status text. Session
 * restore and save move the last-used folders between the session store and the platform, then
 * hand over to the main window.
 */
#include "ui/app/Application.h"

#include "ui/app/AnalysisWindows.h"
#include "ui/app/HelpSystem.h"
#include "ui/app/Session.h"
#include "ui/app/TFormAboutBox.h"
#include "ui/app/TFormFullScreen.h"
#include "ui/sound/TFormSound.h"

namespace tesmar::ui {

TesmarApplication::TesmarApplication(const QString& mapsDirectory, const QString& helpDirectory) {
  // Made before any dialog, since every dialog takes it as parent and the analysis windows read
  // its signal and help system.
  main_ = std::make_unique<TFormRecurrencePlot>(platform_, mapsDirectory, helpDirectory);
  platform_.setDialogParent(main_.get());
  // Looks up the label named Status0 on each call; when there is none, the text is dropped.
  platform_.setStatusSink([this](const QString& text) {
    if (auto* s = main_->findChild<QLabel*>("Status0")) s->setText(text);
  });
  order_.push_back(main_.get());
  // The dialogs are children of the main window, which deletes them.
  auto add = [this](QDialog* w, const QString& className) {
    order_.push_back(w);
    main_->setWindow(className, w);
  };
  QWidget* parent = main_.get();
  // The window name given to the main window is the registry's name for that analysis, the same
  // one CreateAnalysisWindow gives the window.
  auto analysis = [&](AnalysisId id) {
    add(CreateAnalysisWindow(id, main_->signal(), platform_, main_->helpSystem(), parent),
        Info(id).window);
  };
  add(new TFormAboutBox(*main_->helpSystem(), *main_->links(), parent), "TFormAboutBox");
  analysis(AnalysisId::Ste);
  auto* full = new TFormFullScreen(parent);
  add(full, "TFormFullScreen");
  main_->setFullScreenWindow(full);
  analysis(AnalysisId::TimeSeries);
  analysis(AnalysisId::Ami);
  add(new TFormSound(platform_, parent), "TFormSound");
  analysis(AnalysisId::Statistics);
  analysis(AnalysisId::Histogram);
  analysis(AnalysisId::Rqa);
  analysis(AnalysisId::Fnn);
  analysis(AnalysisId::Prediction);
  analysis(AnalysisId::NoiseReduction);
  analysis(AnalysisId::PhaseSpace);
  analysis(AnalysisId::Cd);
  analysis(AnalysisId::Recurrence);
  analysis(AnalysisId::SampleEntropy);  // the window of the entropies and DFA
  analysis(AnalysisId::Lyapunov);
  // The windows beyond the original fifteen, in the order of the menu.
  analysis(AnalysisId::SurrogateTest);
  // The field's embedding definitions.
  analysis(AnalysisId::CorrelationSum);
  analysis(AnalysisId::SpaceTimeSeparation);
}

// platform_ is declared before main_, so it is built first and destroyed last, outliving the main
// window and the dialogs that were given it.
TesmarApplication::~TesmarApplication() = default;

void TesmarApplication::RestoreSession() {
  platform_.setLastFolders(session::LastFolders());
  main_->RestoreSession();
}

void TesmarApplication::SaveSession() {
  session::SetLastFolders(platform_.lastFolders());
  main_->SaveSession();
}

}  // namespace tesmar::ui
