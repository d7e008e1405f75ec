#pragma once

// What the design model asks of the window that shows it. The window library implements it, so that the
// model itself needs no window.
namespace kit {

class TXFFel;

class TDesignSurface {
public:
    virtual ~TDesignSurface() = default;

    // Makes the controls match the model: creates the missing ones, drops those of deleted objects, and
    // places, sizes, stacks and paints every one from its object.
    virtual void SyncControls() = 0;
    // Selects the object's control, which reports back through TXFBrowser::ControlSelected; false when the
    // object has no control.
    virtual bool SelectObjectControl(const TXFFel* object) = 0;
    // Drops the control of an object that is being deleted.
    virtual void DropControl(const TXFFel* object) = 0;
    // The panel windows.
    virtual void ShowPanels() = 0;
    virtual void HidePanels() = 0;
    // Frames the selected control again; a hidden surface shows no frame.
    virtual void RefreshSelection() = 0;
};

} // namespace kit
