#pragma once
// The waypoint editor: the pilot types one waypoint (name, coordinates in the
// chosen coordinate format, altitude, symbol, radius, near distance and a
// comment). It is given a row of the waypoint grid and hands back the row to
// write; the Waypoints tab writes it (AppendWaypointRow or UpdateWaypointRow).
// An entry that is refused keeps the editor open with what was typed.
#include <QDialog>
#include <memory>
#include <optional>

#include "data/Prompter.h"
#include "data/WaypointEntry.h"
#include "data/WaypointRow.h"

class QWidget;

namespace Ui {
class SWaypoints;
}

namespace sky::app {

class DialogService;

class TSWaypoints : public QDialog {
  Q_OBJECT

 public:
  // The button that closed the editor.
  enum class Choice { Cancel, Append, Update };

  // `prompter` shows the refusals' warnings.
  explicit TSWaypoints(Prompter& prompter, QWidget* parent = nullptr);
  ~TSWaypoints() override;

  // Prepares the editor for a row as the tab's "Edit / Append" does: every
  // field emptied (radius and near distance keep their values), then, when
  // the row has a name, filled from it in the coordinate format (CoordFmt)
  // and altitude unit (Units) given; then FormShow.
  void LoadWaypoint(const WaypointRow& row, int coordFmt, int units);
  // False when Append would make the list longer than it may be: Append then
  // warns "Waypoints limit reached. 186 Allowed." and the editor stays open.
  void SetAppendAllowed(bool allowed) { appendAllowed_ = allowed; }

  // LoadWaypoint and SetAppendAllowed, then the editor shown modally through
  // the dialog service. Returns its result code: Accepted after Append or
  // Update, Rejected after Cancel.
  int EditWaypoint(DialogService& dialogs, const WaypointRow& row, int coordFmt, int units,
                   bool appendAllowed);

  // After the editor closed: which button closed it, and (Append, Update)
  // the row to write.
  Choice Chosen() const { return chosen_; }
  const WaypointRow& Result() const { return result_; }

  // Default values for a new waypoint ("Empty list"): name, decimal latitude
  // and longitude and comment emptied, altitude "0", the blank symbol, radius
  // and near distance 400 m and 100 m (1312 ft and 328 ft; unchanged for any
  // other unit). The letters and the other formats' fields are not touched.
  void ResetWaypointFields(int units);

  // The controls of the current coordinate format and the others, as texts.
  WaypointFields Fields() const;
  int CoordFmt() const { return coordFmt_; }
  int Units() const { return units_; }

  // Shows the coordinate panel of the format, hides the other two, and sets
  // the unit captions.
  void FormShow();
  void pnWpAppendClick();
  void pnWpUpdateClick();
  void pnWpCancelClick();
  // Escape acts as Cancel.
  void reject() override;

  Ui::SWaypoints& Form() { return *ui_; }

 private:
  // Checks the entry; on a refusal warns, puts the focus on the field at
  // fault and returns false.
  bool StoreWaypoint();
  QWidget* FieldWidget(WaypointField field) const;
  void SetFields(const WaypointFields& fields);

  std::unique_ptr<Ui::SWaypoints> ui_;
  Prompter& prompter_;
  int coordFmt_ = kCoordDecimal;
  int units_ = kUnitsMetres;
  bool appendAllowed_ = true;
  std::optional<WaypointOrigin> origin_;
  Choice chosen_ = Choice::Cancel;
  WaypointRow result_;
};

}  // namespace sky::app
