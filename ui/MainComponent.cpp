#include "ui/MainComponent.h"

#include "engine/EditingState.h"
#include "engine/EditorCallbacks.h"
#include "ui/PhotoOpeningAlerts.h"

// By now the left panel has loaded the sample photo and run the first processing run, which
// touched no view: none was published yet.
MainComponent::MainComponent()
{
    singleView.setImage (gOriginalImage);

    gSingleView = &singleView;
    gCompareLeftView = &compareLeftView;
    gCompareRightView = &compareRightView;

    gEditorCallbacks.showNewPhoto = [this] (const juce::Image& photo)
    {
        compareLeftView.setImage (photo);
        compareLeftView.resetZoom();
    };
    gEditorCallbacks.startWaitingAnimations = [this]
    {
        singleView.startWaitingAnimation();
        compareRightView.startWaitingAnimation();
    };
    // Called by the worker without the message-manager lock: the views' stop allows that.
    gEditorCallbacks.stopWaitingAnimations = [this]
    {
        singleView.stopWaitingAnimation();
        compareRightView.stopWaitingAnimation();
    };
    gEditorCallbacks.showResult = [this] (ImageHandover& result)
    {
        singleView.setImage (result);
        compareRightView.setImage (result);
    };
    gEditorCallbacks.showInvalidImage = showInvalidImageAlert;
    gEditorCallbacks.askToOpenReducedCopy = askToOpenReducedCopy;

    compareLeftView.setImage (gOriginalImage);

    // The first screen shows the photo unretouched on both sides; the sliders' pending
    // notifications compose the retouched result once the message loop runs.
    gResultImage = gOriginalImage;
    compareRightView.setImage (gResultImage);

    gShowSingleViewCallback = [this] { showSingleView(); };
    gShowCompareViewCallback = [this] { showCompareView(); };

    leftPanelViewport.setViewedComponent (&leftPanel, false);
    leftPanelViewport.setScrollBarsShown (true, false);

    addChildComponent (singleView);
    addAndMakeVisible (leftPanelViewport);
    addAndMakeVisible (rightPanel);
    addAndMakeVisible (compareLeftView);
    addAndMakeVisible (compareRightView);
}

// Nothing may reach these views or this component once they are gone.
MainComponent::~MainComponent()
{
    if (gSingleView == &singleView)
    {
        gSingleView = nullptr;
        gEditorCallbacks.showNewPhoto = nullptr;
        gEditorCallbacks.startWaitingAnimations = nullptr;
        gEditorCallbacks.stopWaitingAnimations = nullptr;
        gEditorCallbacks.showResult = nullptr;
        gEditorCallbacks.showInvalidImage = nullptr;
        gEditorCallbacks.askToOpenReducedCopy = nullptr;
    }

    if (gCompareLeftView == &compareLeftView)
        gCompareLeftView = nullptr;

    if (gCompareRightView == &compareRightView)
        gCompareRightView = nullptr;

    gShowSingleViewCallback = nullptr;
    gShowCompareViewCallback = nullptr;
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff282828));
}

// The gaps between the children show this component's own fill.
void MainComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto c = w - 390;

    // Where the rows fit the panel is as high as the editor and nothing scrolls.
    leftPanelViewport.setBounds (0, 0, 205, h);
    leftPanel.setBounds (0, 0, 200, juce::jmax (h, LeftComponentsSidePanel::rowsBottom));
    rightPanel.setBounds (w - 180, 0, 180, h);
    singleView.setBounds (205, 0, c, h);
    compareLeftView.setBounds (205, 0, c / 2 - 1, h);
    compareRightView.setBounds (c / 2 + 206, 0, c / 2 - 1, h);
}

void MainComponent::showSingleView()
{
    singleView.setVisible (true);
    compareLeftView.setVisible (false);
    compareRightView.setVisible (false);
}

void MainComponent::showCompareView()
{
    singleView.setVisible (false);
    compareLeftView.setVisible (true);
    compareRightView.setVisible (true);
}
