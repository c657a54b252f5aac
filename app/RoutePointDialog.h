#pragma once
// The route point editor: everything the waypoint editor holds (name,
// coordinates in the chosen coordinate format, altitude, symbol, radius,
// near distance, comment) and the point's role in the task: a turnpoint
// (normal or reverse), a start (on entering or on exiting, with its start
// time, gates and minutes between gates) or a goal (cylinder or line).
//
// It is opened in one of two modes: to update a point of the route (the
// Routes tab's Edit: only Update and Cancel are offered) or to append a
// waypoint to the route ("Add to route >>" of the Waypoints tab: only Append
// and Cancel). It hands back the row to write; the Routes tab writes it. An
// entry that is refused keeps the editor open with what was typed.
#include <QDialog>
#include <memory>
#include <optional>

#include "data/Prompter.h"
#include "data/RoutePointEntry.h"
#include "data/RouteRow.h"

class QAbstractButton;
class QButtonGroup;
class QWidget;

namespace Ui {
class SRoutes;
}

namespace sky::app {

class DialogService;

class TSRoutes : public QDialog {
  Q_OBJECT

 public:
  // What the opener asks for: append a waypoint ("appwp") or update a route
  // point ("updwp").
  enum class EditMode { Append, Update };
  // The button that closed the editor.
  enum class Choice { Cancel, Append, Update };

  // `prompter` shows the refusals' warnings.
  explicit TSRoutes(Prompter& prompter, QWidget* parent = nullptr);
  ~TSRoutes() override;

  // Prepares the editor: every edit emptied (radius and near distance keep
  // their values), the start time 0:00, one gate every 5 minutes, every
  // choice on its first item; then, when `fill` is set, filled from the row
  // in the coordinate format (CoordFmt) and altitude unit (Units) given;
  // then FormShow.
  void LoadRoutePoint(const RouteRow& row, EditMode mode, int coordFmt, int units, bool fill);
  // False when Append would make the route longer than a route slot holds:
  // Append then warns "Route points limit reached. 92 Allowed." and the
  // editor stays open.
  void SetAppendAllowed(bool allowed) { appendAllowed_ = allowed; }

  // The Routes tab's Edit: the editor in update mode on a route row, filled
  // when the row has a name, shown modally through the dialog service.
  // Returns the result code: Accepted after Update, Rejected after Cancel.
  int EditRoutePoint(DialogService& dialogs, const RouteRow& row, int coordFmt, int units);
  // "Add to route >>": the editor in append mode, filled from the waypoint
  // whether or not it has a name, shown modally. Accepted after Append.
  int AddWaypoint(DialogService& dialogs, const WaypointRow& waypoint, int coordFmt, int units,
                  bool appendAllowed);

  // After the editor closed: which button closed it, and (Append, Update)
  // the row to write.
  Choice Chosen() const { return chosen_; }
  const RouteRow& Result() const { return result_; }
  EditMode Mode() const { return mode_; }

  // What the controls hold.
  RoutePointFields Fields() const;
  int CoordFmt() const { return coordFmt_; }
  int Units() const { return units_; }

  // The coordinate panel of the format shown, the unit captions, and the
  // buttons of the mode: Append and Cancel, or Update and Cancel.
  void FormShow();
  // The options page of the point type chosen.
  void rgTypeSelectionChanged();
  void pnWpAppendClick();
  void pnWpUpdateClick();
  void pnWpCancelClick();
  // Escape acts as Cancel.
  void reject() override;

  Ui::SRoutes& Form() { return *ui_; }

 private:
  // Checks the entry; on a refusal warns, puts the focus on the field at
  // fault and returns false.
  bool StoreTurnpoint();
  void SetFields(const RoutePointFields& fields);
  void SetRole(const RouteRoleChoice& role);
  RouteRoleChoice Role() const;

  std::unique_ptr<Ui::SRoutes> ui_;
  Prompter& prompter_;
  QButtonGroup* type_ = nullptr;
  QButtonGroup* turnpointType_ = nullptr;
  QButtonGroup* startType_ = nullptr;
  QButtonGroup* goalType_ = nullptr;
  EditMode mode_ = EditMode::Update;
  int coordFmt_ = kCoordDecimal;
  int units_ = kUnitsMetres;
  bool appendAllowed_ = true;
  std::optional<RoutePointOrigin> origin_;
  Choice chosen_ = Choice::Cancel;
  RouteRow result_;
};

}  // namespace sky::app
