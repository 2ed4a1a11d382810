import type { UpdateFlowState } from "../update/updateStore";

/** The chip and the banner show only while an update is known and not yet being installed. */
export function updateIndicationShown(update: Pick<UpdateFlowState, "phase" | "targetVersion">): boolean {
  return (
    update.targetVersion !== "" &&
    (update.phase === "available" || update.phase === "downloading" || update.phase === "ready")
  );
}
