// The doorway effect of the screen switch from the login scene to the game scene. The renderer
// draws the effect itself; this asset names it.
Shader "Demo/Doorway" { }
