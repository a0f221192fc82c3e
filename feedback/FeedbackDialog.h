#pragma once

// Shows the feedback form in a modal alert window; returns once the form has closed, and after a
// valid Send only once the request has returned. Message thread only.
void showFeedbackDialog();
