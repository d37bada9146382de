#pragma once

class AlertPresenter;
class Scheduler;

// The recording manager's alert for a missing screen-recording permission: returns at once and
// shows, on a later turn of the main thread, a warning titled "Screen Recording Permission
// Required". There is no privacy pane to open on this desktop, so the alert explains and offers
// only "OK". Defaults: the main scheduler and the installed alert presenter.
void showScreenRecordingPermissionAlert();
void showScreenRecordingPermissionAlert(Scheduler& scheduler, AlertPresenter& presenter);
