#include "ui/app/Application.h"

#include "ui/app/HelpSystem.h"
#include "ui/app/PlannedWindows.h"
#include "ui/app/TFormAboutBox.h"
#include "ui/app/TFormFullScreen.h"
#include "ui/diagnostics/TFormCorrelationDimension.h"
#include "ui/diagnostics/TFormEntropy.h"
#include "ui/diagnostics/TFormFNN.h"
#include "ui/diagnostics/TFormMI.h"
#include "ui/prediction/TFormNoiseReduction.h"
#include "ui/prediction/TFormPrediction.h"
#include "ui/rqa/TFormRecurrenceHistogram.h"
#include "ui/rqa/TFormRecurrenceQuantification.h"

namespace tesmar::ui {

TesmarApplication::TesmarApplication(const QString& mapsDirectory, const QString& helpDirectory) {
  main_ = std::make_unique<TFormRecurrencePlot>(platform_, mapsDirectory, helpDirectory);
  platform_.setDialogParent(main_.get());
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
  add(new TFormAboutBox(*main_->helpSystem(), *main_->links(), parent), "TFormAboutBox");
  add(new TFormEntropy(main_->signal(), platform_, main_->helpSystem(), parent), "TFormEntropy");
  auto* full = new TFormFullScreen(parent);
  add(full, "TFormFullScreen");
  main_->setFullScreenWindow(full);
  add(new TFormChart(parent), "TFormChart");
  add(new TFormMI(main_->signal(), platform_, main_->helpSystem(), parent), "TFormMI");
  add(new TFormSound(parent), "TFormSound");
  add(new TFormGeneralStatistics(parent), "TFormGeneralStatistics");
  add(new TFormRecurrenceHistogram(main_->signal(), platform_, main_->helpSystem(), parent),
      "TFormRecurrenceHistogram");
  add(new TFormRecurrenceQuantification(main_->signal(), platform_, main_->helpSystem(), parent),
      "TFormRecurrenceQuantification");
  add(new TFormFNN(main_->signal(), platform_, main_->helpSystem(), parent), "TFormFNN");
  add(new TFormPrediction(main_->signal(), platform_, main_->helpSystem(), parent), "TFormPrediction");
  add(new TFormNoiseReduction(main_->signal(), platform_, main_->helpSystem(), parent),
      "TFormNoiseReduction");
  add(new TFormStateSpaceChart(parent), "TFormStateSpaceChart");
  add(new TFormCorrelationDimension(main_->signal(), platform_, main_->helpSystem(), parent),
      "TFormCorrelationDimension");
  // The movie screen is not one of the fifteen windows; a placeholder until movies exist.
  main_->setWindow("TFormMovie", new TFormMovie(parent));
}

TesmarApplication::~TesmarApplication() = default;

}  // namespace tesmar::ui
